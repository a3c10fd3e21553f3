// Reading and writing pictures through the host, with the command line's error
// reports.
#pragma once

#include <string>

#include "host/abi/dib_image.h"

namespace velmora::cli {

// The whole picture, or null after reporting why.
DibImage* ReadPicture(const std::string& path);

// Writes and frees the picture. False after reporting why; an existing file at `path`
// is then left as it was.
bool WritePicture(const std::string& path, DibImage* picture);

}  // namespace velmora::cli

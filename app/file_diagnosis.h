// Why a file gives no picture, or a picture cannot be written, in words a user can act
// on: missing, not allowed, a folder, empty, text, another format than its name says,
// cut short. Without Qt: the command line and the desktop program say the same.
#pragma once

#include <string>

namespace velmora::app {

// The kind of picture or video data a file's first bytes show ("JPEG", "PNG", ...), or
// empty when they show none we know.
std::string SniffContent(const std::string& path);

// Why `path` gives no picture.
std::string DescribeUnreadable(const std::string& path);

// Why a file whose picture reads may still be incomplete ("truncated: the JPEG data
// ends early"); empty when nothing shows it.
std::string DescribeIncomplete(const std::string& path);

// Why a picture cannot be written to `path`.
std::string DescribeUnwritable(const std::string& path);
// The same after a failed write that left `writeError` in errno (0: unknown), the
// reason when nothing else explains the failure.
std::string DescribeFailedWrite(const std::string& path, int writeError);

}  // namespace velmora::app

// The render pipeline: the one piece of code that turns the opened picture into the
// finished thumbnail. Saving, the previews and velmora-cli render all run it and
// differ only in what they do with the result.
//
// Order: resize (or full-size load) with crop and turn, sharpen, style frame or mask,
// logo and text watermarks, write. The style frames the sharpened picture and the
// watermarks are stamped on the framed result.
#pragma once

#include <string>

#include "app/image_source.h"
#include "host/abi/dib_image.h"

namespace velmora::app {

enum class RenderStatus {
  kDone = 0,
  kNothingToRender,  // no current source, no target or no open file: nothing happens
  kCannotGenerate,   // the resize step gave no picture
  kWriteFailed,      // no writer for the extension, or the writer failed
};

// The message and caption shown when the resize step gives no picture.
inline constexpr const char* kCannotGenerateText = "Can't generate image!";
inline constexpr const char* kRenderCaption = "Velmora FREE";

// What a caller adds to the common steps. The full-size view shows a picture whose
// source has transparency over the checkerboard, before the watermarks are stamped.
struct RenderHooks {
  bool checkerboardUnder32Bit = false;
};

// The finished picture of the current job, or null with the reason in *status. The
// caller owns the picture (free it through the raster services). `sourcePath` is the
// file opened in the main window; the text watermark may print its name or date.
DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status);
DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status, const RenderHooks& hooks);

// The same steps for a given source, which need not be in the SourceList: the batch
// renders many sources at once, each with its own crop state, while the settings stay
// as they are. Safe to call from several threads while no setting changes.
DibImage* RenderSource(ImageSource& source, const std::string& sourcePath, RenderStatus* status,
                       const RenderHooks& hooks = {});

// Renders the job and writes it to `outputPath` in the format of its extension, with
// the settings last handed to that writer. Shows "Can't generate image!" when the
// resize gives nothing. A failed write leaves an existing file as it was.
RenderStatus RenderAndWrite(const std::string& sourcePath, const std::string& outputPath);

}  // namespace velmora::app

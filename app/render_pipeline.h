// The render pipeline: the one piece of code that turns the opened picture into the
// finished thumbnail. Saving, the previews and velmora-cli render all run it and
// differ only in what they do with the result.
//
// Order: resize (or full-size load) with crop and turn, sharpen, style frame or mask,
// logo and text watermarks, write. The style frames the sharpened picture and the
// watermarks are stamped on the framed result.
//
// Every step reads the job it is handed (a JobSnapshot), never the settings records;
// the entry points without one take a snapshot of the records first.
#pragma once

#include <string>

#include "app/image_source.h"
#include "app/job_snapshot.h"
#include "host/abi/dib_image.h"
#include "host/image_file_services.h"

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

// The finished picture of the job for the current source, or null with the reason in
// *status. The caller owns the picture (free it through the raster services).
// `sourcePath` is the file opened in the main window; the text watermark may print its
// name or date.
DibImage* RenderJob(const JobSnapshot& job, const std::string& sourcePath, RenderStatus* status,
                    const RenderHooks& hooks = {});
// The same for a snapshot of the records taken now.
DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status);
DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status, const RenderHooks& hooks);

// The same steps for a given source, which need not be in the SourceList: the batch
// renders many sources at once, each with its own crop state, all with one job. Safe to
// call from several threads, each with its own source, whatever the records do meanwhile.
DibImage* RenderSource(const JobSnapshot& job, ImageSource& source, const std::string& sourcePath,
                       RenderStatus* status, const RenderHooks& hooks = {});

// Transparency at the end of the pipeline. A picture that carries transparency keeps
// it exactly where the output's format holds it; elsewhere it is laid over a colour
// (white without style or mask, or the command line's --background), never on black.
inline constexpr uint32_t kPlainBackgroundPixel = MakePixel(255, 255, 255);

// Whether a file with this extension (".png", any case) keeps a picture's alpha. A PNG
// does unless its colours are an 8-bit palette or were chosen without alpha
// (`pngAlpha` false). The one answer of the program's renders about it.
bool OutputKeepsAlpha(const std::string& extension, bool pngAlpha);
// The extension of an entry of the window's format list (0 JPEG ... 4 TGA), or "".
std::string FormatListExtension(int32_t formatIndex);

// Whether the finished picture of `source` carries transparency: the file has an alpha
// channel, or the job's frame or mask left its outside transparent (--background none),
// and some pixel is not opaque. An opaque picture is never touched: resampling may leave
// an alpha of 254 in it that means nothing.
bool ResultCarriesAlpha(const JobSnapshot& job, const ImageSource& source,
                        const DibImage* result);

// Fits the finished picture to an output of this extension: laid over `underPixel`
// when it carries transparency the output cannot hold. True when it is to be written
// with its alpha (a PNG writer then needs its colour-with-alpha mode).
bool FitAlphaToOutput(DibImage* result, bool carriesAlpha, const std::string& extension,
                      bool pngAlpha, uint32_t underPixel);

// The writers' settings for one finished picture: the job's, with the PNG writer asked
// for its colour-with-alpha mode when the picture keeps its alpha in a PNG.
host::WriterSettings WritersFor(const JobSnapshot& job, const std::string& extension,
                                bool keepsAlpha);

// Renders the job for the current source and writes it to `outputPath` in the format of
// its extension, with the settings last handed to that writer. Shows "Can't generate
// image!" when the resize gives nothing. A failed write leaves an existing file as it was.
RenderStatus RenderAndWrite(const JobSnapshot& job, const std::string& sourcePath,
                            const std::string& outputPath);
// The same for a snapshot of the records taken now (the window's "Save Image...").
RenderStatus RenderAndWrite(const std::string& sourcePath, const std::string& outputPath);

}  // namespace velmora::app

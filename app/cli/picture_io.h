// Reading and writing pictures through the host, with the command line's error
// reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/file_diagnosis.h"
#include "app/job/format_options.h"
#include "app/job/render_options.h"
#include "host/abi/dib_image.h"

namespace velmora::cli {

// The commands read their options through app/job's rows and parsers.
using namespace velmora::job;

// With --keep-metadata, `source`'s metadata goes into the result at `output` (when its
// format carries any; a one-line note says so otherwise). Returns what `writePicture`
// returned; a note says when the metadata could not be added.
int32_t WriteKeepingMetadata(const std::string& output, const std::string& source,
                             int32_t keepMetadata,
                             const std::function<int32_t(const std::string& path)>& writePicture);

// False after reporting it when `output` names the same file as `input` (the user's
// original) and replacing it was not allowed with --overwrite-input.
bool CheckNotOverwritingInput(const std::string& input, const std::string& output,
                              bool overwriteAllowed);

// The whole picture, or null after reporting why.
DibImage* ReadPicture(const std::string& path);

// Whether the file's pictures carry transparency: an alpha channel (32 bits per pixel)
// or an icon's mask.
bool CarriesTransparency(const std::string& path);

// A picture that carries transparency keeps it where the output's format holds it (a
// PNG then gets an alpha channel unless --png-colors chose its colours), else it is
// laid over `backgroundPixel` so that transparent parts do not turn black. Others are
// written as they are.
void FitTransparencyToOutput(const std::string& path, DibImage* picture,
                             const FormatOptions& format, uint32_t backgroundPixel,
                             bool carriesTransparency);

// Writes and frees the picture. False after reporting why; an existing file at `path`
// is then left as it was. With `keepMetadata` (FormatOptions::keepMetadata) the
// metadata of the file at `source` goes along.
bool WritePicture(const std::string& path, DibImage* picture, const std::string& source = {},
                  int32_t keepMetadata = 0);

// What convert and thumbnail take besides their own options: where to write, whether
// the input may be replaced, and the colour laid under transparency.
struct WriteOptions {
  std::string output;
  bool overwriteInput = false;
  uint32_t backgroundPixel = MakePixel(255, 255, 255);  // unless the format keeps it
};

// --output, --overwrite-input and --background at args[index], as ParseFormatOption.
OptionResult ParseWriteOption(const std::vector<std::string>& args, size_t& index,
                              WriteOptions& options, std::string& error);

// The desktop program draws without a logo it cannot read and with whatever font
// fontconfig offers; on the command line the user named them, so say so instead.
bool CheckNamedFiles(const RenderOptions& options);

}  // namespace velmora::cli

// render INPUT -o OUTPUT [options]: the job of the main window, headless. Starts from
// the same defaults as the desktop program, sets what the options say in the order a
// user would, and runs the same render pipeline.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "app/cli/command.h"
#include "app/library_reasons.h"
#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"
#include "app/job/option_table.h"
#include "app/job/render_job.h"
#include "app/job/render_options.h"
#include "app/job_settings.h"
#include "app/message_box.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/text/text_renderer.h"
#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/logo_watermark.h"

namespace velmora::cli {
namespace {

// Fills the job settings from the options; false with a message when an index names
// nothing that was loaded or the frame is not there.
bool ApplyOptions(const RenderOptions& options) {
  if (std::string error; !ApplyJobSettings(options, error)) {
    PrintError(error);
    return false;
  }

  // Opening the file.
  app::SourceList* sources = app::GetSourceList();
  sources->Clear();
  app::ImageSource* source = sources->Add(options.input);
  sources->SetCurrentIndex(0);
  source->selected = 1;
  app::RefreshPictureSize(*source);
  if (options.frame) {
    if (source->info.isVideo == 0) {
      PrintError(options.input + ": --frame needs a video");
      return false;
    }
    if (*options.frame >= source->info.frameCount) {
      PrintError(options.input + ": no frame " + std::to_string(*options.frame) + " (" +
                 std::to_string(source->info.frameCount) + " frames)");
      return false;
    }
    source->frameIndex = *options.frame;
  }

  if (options.smartCrop) {
    sources->SetCropSelector(app::kCropSmart);
    app::ComputeSmartCrop(*source);
  }
  for (int32_t press = 0; press < options.turns; ++press) sources->TurnSelectedRight();
  if (options.crop) source->manualRect = *options.crop;
  if (options.smartCrop && options.smartRect) source->smartRect = *options.smartRect;
  return true;
}

constexpr const char* kUsage = "render INPUT -o OUTPUT [options]";

int Run(const std::vector<std::string>& args) {
  RenderOptions options;
  std::string error;
  std::vector<std::string> expanded;
  if (!ExpandJobFiles(args, kForRender, nullptr, expanded, error)) return UsageError(error);
  if (!ParseRenderOptions(expanded, options, error)) return UsageError(error);
  if (options.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Makes the main window's job headless: fit, crop, turn, sharpen, frame or\n"
                 "mask, logo and text, then writes OUTPUT in the format of its extension.\n"
                 "INPUT or OUTPUT may be - (standard input or output).\n"
              << OptionsHelp(kForRender);
    return 0;
  }
  OutputFile destination;
  if (!destination.Open(options.output, options.format.format, error)) return UsageError(error);
  if (!CheckNotOverwritingInput(options.input, options.output,
                                options.overwriteInput || options.input == "-")) {
    return 1;
  }
  InputFile source;
  app::StartUp();
  if (!source.Open(options.input, error)) {
    PrintError(error);
    return 1;
  }
  // The render reads and writes the files the streams were saved to.
  const std::string shownInput = options.input;
  options.input = source.path();
  options.output = destination.path();
  {
    app::LibraryReasons reasons(options.input);
    if (!ApplyOptions(options) || !CheckNamedFiles(options)) return 1;
  }

  // The options are laid onto the records; the render reads its own copy of them.
  const app::JobSnapshot job = app::TakeJobSnapshot();
  app::RenderStatus status;
  DibImage* result = nullptr;
  {
    app::LibraryReasons reasons(options.input);
    result = app::RenderJob(job, options.input, &status);
  }
  if (status == app::RenderStatus::kCannotGenerate) {
    ShowMessageBox(app::kRenderCaption, app::kCannotGenerateText, MessageIcon::kError);
  }
  if (result != nullptr) {
    // A transparent picture (its own alpha, or the outside of a frame or mask left
    // transparent by --background none) stays so where the format holds it, else lies
    // on --background or white, as in the desktop program's save. --png-colors 8 or 24
    // chose colours without alpha.
    const uint32_t under =
        options.background && *options.background != imaging::kTransparentBackground
            ? MakePixel(*options.background & 0xFF, *options.background >> 8 & 0xFF,
                        *options.background >> 16 & 0xFF)
            : app::kPlainBackgroundPixel;
    const std::string extension = imaging::watermark::LowerExtension(options.output);
    const bool pngAlpha = !options.format.pngColoursGiven || options.format.pngColourMode == 3;
    const app::ImageSource* rendered = app::GetSourceList()->Current();
    if (app::FitAlphaToOutput(result,
                              rendered != nullptr && app::ResultCarriesAlpha(job, *rendered, result),
                              extension, pngAlpha, under) &&
        extension == ".png") {
      host::SetPngSettings(3, options.format.pngInterlaced, 1);
    }
    int32_t written = 1;
    {
      app::LibraryReasons reasons(options.output);
      written = WriteKeepingMetadata(
          options.output, options.input, options.format.keepMetadata,
          [&](const std::string& path) { return host::WriteImage(path, result); });
    }
    status = written == 0 ? app::RenderStatus::kDone : app::RenderStatus::kWriteFailed;
    host::Raster()->FreeImage32(result);
    if (status == app::RenderStatus::kDone && !destination.Finish()) {
      PrintError("cannot write the picture to " + destination.finalName());
      return 1;
    }
  }
  switch (status) {
    case app::RenderStatus::kDone:
      return 0;
    case app::RenderStatus::kCannotGenerate: {
      // The pipeline has shown its message; say why when the source is to blame.
      ImageInfo info{};
      bool unread = false;
      {
        app::LibraryReasons reasons(options.input);
        unread = host::GetImageInfo(options.input, &info) != 0;
        if (!unread && info.isVideo == 0) {
          int32_t err = 0;
          DibImage* whole = host::ReadImage(options.input, nullptr, &err);
          unread = whole == nullptr;
          if (whole != nullptr) host::Raster()->FreeImage32(whole);
        }
      }
      // The message alone leaves a script guessing; a second line names the file and why.
      if (unread) {
        PrintError(shownInput + ": cannot read the file: " + DescribeUnreadable(options.input));
      } else if (info.isVideo != 0) {
        PrintError(shownInput + ": the video gives no frame to render");
      } else {
        PrintError(shownInput + ": the picture gives nothing at this size and crop");
      }
      return 1;
    }
    case app::RenderStatus::kNothingToRender:
      PrintError("nothing to render");
      return 1;
    case app::RenderStatus::kWriteFailed:
      PrintError(options.output + ": cannot write the picture: " +
                 (host::FindModuleForFile(options.output) == nullptr
                      ? std::string("no module writes files of this type")
                      : DescribeUnwritable(options.output)));
      return 1;
  }
  return 1;
}

const CommandRegistration registration(
    {"render", kUsage,
     "make the thumbnail of the main window's job and write it in OUTPUT's format", &Run});

}  // namespace
}  // namespace velmora::cli

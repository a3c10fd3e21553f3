// render INPUT -o OUTPUT [options]: the job of the main window, headless. Starts from
// the same defaults as the desktop program, sets what the options say in the order a
// user would, and runs the same render pipeline.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "app/cli/command.h"
#include "app/cli/library_reasons.h"
#include "app/cli/option_table.h"
#include "app/cli/picture_io.h"
#include "app/cli/render_options.h"
#include "app/cli/standard_streams.h"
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

namespace velmora::cli {
namespace {

// Fills the job settings from the options; false with a message when an index names
// nothing that was loaded.
bool ApplyOptions(const RenderOptions& options) {
  app::TargetSize* target = app::GetTargetSize();
  // The main window sets its target when it opens.
  target->width = app::kWindowTargetWidth;
  target->height = app::kWindowTargetHeight;
  if (options.width) {
    target->width = *options.width;
    target->height = *options.height;
  }
  if (options.bind) app::SetSizeLockMode(*options.bind);
  if (options.noResize) *app::GetResizeEnabled() = 0;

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

  imaging::SharpenSettings* sharpen = app::GetSharpenSettings();
  if (options.sharpen) sharpen->opacity = *options.sharpen;
  if (options.sharpen || options.sharpenDefault) sharpen->enabled = 1;

  imaging::StyleSelection* selection = imaging::GetStyleSelection();
  if (options.style) {
    const size_t loaded = imaging::GetStyleList().size();
    if (static_cast<size_t>(*options.style) >= loaded) {
      PrintError("no style " + std::to_string(*options.style) + " (" + std::to_string(loaded) +
                 " loaded)");
      return false;
    }
    selection->styleIndex = *options.style;
  }
  if (options.effect) selection->effectFlags = *options.effect;
  if (options.plain) {
    // The plain rectangle: style 0 with the original effect draws nothing around it.
    selection->styleIndex = 0;
    selection->effectFlags = imaging::kEffectOriginal;
    imaging::SetStyleKind(imaging::kStyleKindStyles);
  }
  if (options.stylesKind) imaging::SetStyleKind(*options.stylesKind);

  imaging::MaskSettings* mask = imaging::GetMaskSettings();
  if (options.mask) {
    const size_t loaded = imaging::GetMaskList().size();
    if (static_cast<size_t>(*options.mask) >= loaded) {
      PrintError("no mask " + std::to_string(*options.mask) + " (" + std::to_string(loaded) +
                 " loaded)");
      return false;
    }
    *imaging::GetMaskIndex() = *options.mask;
  }
  if (options.maskFit) mask->fill = 0;
  if (options.maskInvert) mask->invert = 1;
  if (options.maskFlipH) mask->flipHorizontal = 1;
  if (options.maskFlipV) mask->flipVertical = 1;
  if (options.maskTurn) mask->turn = *options.maskTurn;
  if (options.background) mask->background = *options.background;
  // The styles dialog prepares the mask when it closes with OK.
  imaging::PrepareMask();

  app::OutputFormatSettings* output = app::GetOutputFormatSettings();
  output->jpegQuality = options.format.jpegQuality;
  output->gifColours = options.format.gifColours;
  output->pngColourMode = options.format.pngColourMode;
  output->pngInterlaced = options.format.pngInterlaced;
  output->bmpBits = options.format.bmpBits;
  HandOverFormatOptions(options.format);

  *watermark::GetWatermarkSettings() = options.watermark;
  return true;
}

// The desktop program draws without a logo it cannot read and with whatever font
// fontconfig offers; on the command line the user named them, so say so instead.
bool CheckNamedFiles(const RenderOptions& options) {
  const watermark::WatermarkSettings& marks = options.watermark;
  if (!marks.logoPath.empty()) {
    std::string extension =
        marks.logoPath.substr(std::min(marks.logoPath.size(), marks.logoPath.find_last_of('.')));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DibImage* logo = nullptr;
    {
      LibraryReasons reasons(marks.logoPath);
      if (extension == ".ico") {
        logo = watermark::ReadIconImage(host::Raster(), marks.logoPath, marks.logoIconIndex);
      } else if (host::FindModuleForFile(marks.logoPath) != nullptr) {
        int32_t err = 0;
        logo = host::ReadImage(marks.logoPath, nullptr, &err);
      }
    }
    if (logo == nullptr) {
      PrintError("--logo " + marks.logoPath + ": " + DescribeUnreadable(marks.logoPath));
      return false;
    }
    host::Raster()->FreeImage32(logo);
  }
  if (options.fontGiven && !marks.watermarkText.empty() &&
      marks.watermarkText != watermark::kExampleText) {
    const std::string& wanted = marks.textFont.faceName;
    const text::FontFamilyMatch match = text::MatchFontFamily(marks.textFont);
    if (!match.found) {
      PrintError("--font " + wanted + ": no outline font is installed");
      return false;
    }
    if (!match.exact && !match.standIn) {
      PrintError("--font " + wanted + ": no such font family is installed (the nearest is " +
                 match.family + ")");
      return false;
    }
    if (!match.exact) {
      std::cerr << "velmora-cli: --font " << wanted << " is not installed; using " << match.family
                << '\n';
    }
  }
  return true;
}

constexpr const char* kUsage = "render INPUT -o OUTPUT [options]";

int Run(const std::vector<std::string>& args) {
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(args, options, error)) return UsageError(error);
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
  options.input = source.path();
  options.output = destination.path();
  {
    LibraryReasons reasons(options.input);
    if (!ApplyOptions(options) || !CheckNamedFiles(options)) return 1;
  }

  app::RenderStatus status;
  DibImage* result = nullptr;
  {
    LibraryReasons reasons(options.input);
    result = app::RenderJob(options.input, &status);
  }
  if (status == app::RenderStatus::kCannotGenerate) {
    ShowMessageBox(app::kRenderCaption, app::kCannotGenerateText, MessageIcon::kError);
  }
  if (result != nullptr) {
    // The outside of a frame or mask left transparent by --background none stays so
    // where the format holds it, else lies on white. Otherwise the bytes written are
    // the desktop program's.
    const bool transparent = options.background == imaging::kTransparentBackground;
    FitTransparencyToOutput(options.output, result, options.format, MakePixel(255, 255, 255),
                            transparent);
    int32_t written = 1;
    {
      LibraryReasons reasons(options.output);
      written = host::WriteImage(options.output, result);
    }
    status = written == 0 ? app::RenderStatus::kDone : app::RenderStatus::kWriteFailed;
    host::Raster()->FreeImage32(result);
    if (status == app::RenderStatus::kDone && !destination.Finish()) {
      PrintError("cannot write the picture to standard output");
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
        LibraryReasons reasons(options.input);
        unread = host::GetImageInfo(options.input, &info) != 0;
        if (!unread && info.isVideo == 0) {
          int32_t err = 0;
          DibImage* whole = host::ReadImage(options.input, nullptr, &err);
          unread = whole == nullptr;
          if (whole != nullptr) host::Raster()->FreeImage32(whole);
        }
      }
      if (unread) {
        PrintError(options.input + ": cannot read the file: " + DescribeUnreadable(options.input));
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

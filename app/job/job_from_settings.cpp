#include "app/job/job_from_settings.h"

#include <cstdio>
#include <string>

#include "app/job/output_formats.h"
#include "app/job/render_options.h"
#include "app/job_settings.h"
#include "app/metadata/picture_metadata.h"
#include "app/source_crop.h"
#include "imaging/styles/style_settings.h"
#include "imaging/text/font_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::job {
namespace {

class Section {
 public:
  explicit Section(std::vector<JobSetting>& settings) : settings_(settings) {}
  void Text(const char* key, const std::string& text) {
    settings_.push_back({key, {JobValue::Kind::kText, text}});
  }
  void Number(const char* key, int64_t number) {
    settings_.push_back({key, {JobValue::Kind::kNumber, std::to_string(number)}});
  }
  // A fraction written so that reading it back gives the same float.
  void Fraction(const char* key, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    settings_.push_back({key, {JobValue::Kind::kNumber, buffer}});
  }
  void Switch(const char* key, bool on) {
    if (on) settings_.push_back({key, {JobValue::Kind::kSwitch, "true"}});
  }

 private:
  std::vector<JobSetting>& settings_;
};

// A colour value (red in the low byte) as RRGGBB.
std::string WebColour(uint32_t colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF,
                colour >> 16 & 0xFF);
  return buffer;
}

std::string RectText(const imaging::CropRect& rect) {
  char text[128];
  std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g,%.9g", static_cast<double>(rect.left),
                static_cast<double>(rect.top), static_cast<double>(rect.right),
                static_cast<double>(rect.bottom));
  return text;
}

// Whether the smart rectangle is another than the one the picture gives (the crop
// dialog moved it).
bool SmartRectAdjusted(const app::ImageSource& source) {
  app::ImageSource worked = source;
  app::ComputeSmartCrop(worked);
  const imaging::CropRect& a = worked.smartRect;
  const imaging::CropRect& b = source.smartRect;
  return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// "FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]": SIZE in points for
// a font sized by its characters' height, NNpx for one sized by its cell's.
std::string FontText(const imaging::text::FontSpec& font) {
  char size[32];
  if (font.height > 0) {
    std::snprintf(size, sizeof size, "%dpx", font.height);
  } else {
    const long double pixels = font.height < 0 ? -static_cast<long double>(font.height) : 13;
    std::snprintf(size, sizeof size, "%.10Lg", pixels * 72 / imaging::text::kScreenDpi);
  }
  std::string result =
      (font.faceName.empty() ? std::string("Verdana") : font.faceName) + " " + size;
  if (font.weight >= 600) result += " bold";
  if (font.italic) result += " italic";
  if (font.underline) result += " underline";
  if (font.strikeOut) result += " strikeout";
  if (font.charset != imaging::text::kDefaultCharset) result += " charset=" + std::to_string(font.charset);
  return result;
}

}  // namespace

JobDocument JobFromSettings(const app::ImageSource* source) {
  JobDocument job;
  Section render(job.render);

  const app::TargetSize& target = *app::GetTargetSize();
  render.Text("size", std::to_string(target.width) + "x" + std::to_string(target.height));
  const int32_t bind = *app::GetSizeLockMode();
  render.Text("bind", bind == app::kBindWidth    ? "width"
                      : bind == app::kBindHeight ? "height"
                                                 : "both");
  render.Switch("no-resize", *app::GetResizeEnabled() == 0);
  const imaging::SharpenSettings& sharpen = *app::GetSharpenSettings();
  if (sharpen.enabled != 0) {
    render.Fraction("sharpen", sharpen.opacity);
  } else {
    render.Fraction("sharpen-strength", sharpen.opacity);
  }

  if (source != nullptr) {
    render.Switch("smart-crop", source->cropSelector == app::kCropSmart);
    if (source->quarterTurns != 0) render.Number("turn", source->quarterTurns);
    // While Smart-Cropping is on, the hand-drawn rectangle waits for it to be turned
    // off; only the window has a use for it then.
    if (!imaging::IsWholePicture(source->manualRect)) {
      Section(source->cropSelector == app::kCropManual ? job.render : job.window)
          .Text("crop", RectText(source->manualRect));
    }
    if (source->cropSelector == app::kCropSmart && SmartRectAdjusted(*source)) {
      render.Text("smart-crop-rect", RectText(source->smartRect));
    }
    if (source->frameIndex >= 0) render.Number("frame", source->frameIndex);
  }

  const imaging::StyleSelection& selection = *imaging::GetStyleSelection();
  render.Text("styles-kind",
              *imaging::GetStyleKind() == imaging::kStyleKindMasks ? "masks" : "styles");
  render.Number("style", selection.styleIndex);
  render.Text("effect", EffectText(selection.effectFlags));
  const imaging::MaskSettings& mask = *imaging::GetMaskSettings();
  render.Number("mask", *imaging::GetMaskIndex());
  render.Switch("mask-fit", mask.fill == 0);
  render.Switch("mask-invert", mask.invert != 0);
  render.Switch("mask-flip-h", mask.flipHorizontal != 0);
  render.Switch("mask-flip-v", mask.flipVertical != 0);
  render.Number("mask-turn", mask.turn);
  render.Text("background", mask.background == imaging::kTransparentBackground
                                ? "none"
                                : WebColour(mask.background));

  const app::OutputFormatSettings& output = *app::GetOutputFormatSettings();
  if (const OutputFormat* format = WindowFormat(output.formatIndex)) {
    render.Text("format", format->name);
  }
  // "quality" is the written format's: WebP and AVIF have their own in the window.
  const std::string written = WindowFormat(output.formatIndex) != nullptr
                                  ? WindowFormat(output.formatIndex)->name
                                  : "";
  render.Number("quality", written == "webp"   ? output.webpQuality
                           : written == "avif" ? output.avifQuality
                                               : output.jpegQuality);
  render.Switch("webp-lossless", output.webpLossless != 0);
  render.Number("avif-speed", output.avifSpeed);
  render.Number("gif-colors", output.gifColours);
  render.Text("png-colors", output.pngColourMode == 1   ? "8"
                            : output.pngColourMode == 3 ? "32"
                                                        : "24");
  render.Switch("png-interlace", output.pngInterlaced != 0);
  render.Text("bmp-bits", std::to_string(output.bmpBits));
  if (output.keepMetadata != 0) {
    render.Text("keep-metadata", metadata::KeepMetadataName(
                                     static_cast<metadata::KeepMetadata>(output.keepMetadata)));
  }

  const imaging::watermark::WatermarkSettings& marks = *imaging::watermark::GetWatermarkSettings();
  if (!marks.logoPath.empty()) render.Text("logo", marks.logoPath);
  render.Text("logo-anchor", std::string(imaging::watermark::AnchorLabel(marks.logoAnchor)));
  render.Text("logo-offset", Pair(marks.logoOffsetX, marks.logoOffsetY));
  render.Number("logo-opacity", marks.logoOpacity);
  render.Switch("logo-emboss", marks.logoEmboss != 0);
  render.Number("logo-icon", marks.logoIconIndex);
  if (!marks.watermarkText.empty()) render.Text("text", marks.watermarkText);
  render.Text("font", FontText(marks.textFont));
  render.Text("text-color", WebColour(marks.textColor));
  render.Number("text-opacity", marks.textOpacity);
  render.Text("text-anchor", std::string(imaging::watermark::AnchorLabel(marks.textAnchor)));
  render.Text("text-offset", Pair(marks.textOffsetX, marks.textOffsetY));
  render.Switch("no-text-box", marks.backgroundEnabled == 0);
  render.Text("box-color", WebColour(marks.backgroundColor));
  render.Fraction("box-opacity", marks.backgroundOpacity);
  render.Text("margins", Pair(marks.marginLeft, marks.marginRight) + "," +
                             Pair(marks.marginTop, marks.marginBottom));
  render.Switch("square-ends", marks.roundCorners == 0);
  render.Switch("fit-width", marks.fitToWidth != 0);
  render.Text("date-source", marks.dateSource == imaging::watermark::kDateNow ? "now" : "file");
  return job;
}

}  // namespace velmora::job

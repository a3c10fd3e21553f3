// The rows of the size, the crop, the turns and sharpening.
#include "app/job/option_rows.h"

namespace velmora::job::rows {

// Builds the option rows for size, resampler, crop, smart crop, turns and sharpening. A row's
// parse fills RenderOptions, its apply lays the parsed value onto the app's shared settings, and
// its write reads those settings back for a job file. Two --size rows are returned, told apart by
// kForThumbnail and kForRenderJobs.
std::vector<OptionSpec> SizeCropRows() {
  // The main window's fields take 3 to 5999.
  const ValueType<std::pair<int32_t, int32_t>> targetSize = SizeWxH(3, 5999);
  // The parsed pair fills both sides together, so "320x240" sets width 320 and height 240, and a
  // job gives either both sides or neither.
  Row size = Parses<RenderOptions>(
      Row{"--size", nullptr, kValue, "WxH", "target size, sides 3-5999", "320x240", kForRenderJobs,
          kSize},
      targetSize, [](RenderOptions& options, const std::pair<int32_t, int32_t>& wh) {
        options.width = wh.first;
        options.height = wh.second;
      });
  // Without --size, the target the main window opens with.
  size.apply = [](const RenderOptions& options) {
    // value_or falls back to the window's opening target, so apply overwrites the shared target
    // even without --size rather than keeping an earlier job's size.
    app::TargetSize* target = app::GetTargetSize();
    target->width = options.width.value_or(app::kWindowTargetWidth);
    target->height = options.height.value_or(app::kWindowTargetHeight);
  };
  // Reads the shared target, not the options, so a saved job holds the size in effect whether it
  // came from --size or the default. targetSize is captured by copy to format it as WxH.
  size.write = [targetSize]() -> std::optional<JobValue> {
    const app::TargetSize& target = *app::GetTargetSize();
    return targetSize.write({target.width, target.height});
  };

  // Any resampler value other than these two would be written as "area", the otherwise value.
  const ValueType<int32_t> resamplers = Words<int32_t>(
      {{"area", app::kResamplerArea}, {"lanczos3", app::kResamplerLanczos3}}, app::kResamplerArea);
  Row resampler = Into(Row{"--resampler", nullptr, kValue, "area|lanczos3",
                           "how the picture is reduced: the area resampler, or Lanczos-3 "
                           "(sharper, for the web)",
                           "area", kForRenderJobs, kSize},
                       resamplers, &RenderOptions::resampler);
  // Assigns even when --resampler is absent, which resets the shared resampler to area.
  resampler.apply = [](const RenderOptions& options) {
    *app::GetResampler() = options.resampler.value_or(app::kResamplerArea);
  };
  // Written only when it is not the area resampler, which a job without the key means.
  resampler.write = [resamplers]() -> std::optional<JobValue> {
    if (*app::GetResampler() == app::kResamplerArea) return std::nullopt;
    return resamplers.write(*app::GetResampler());
  };

  // The crop's rectangle and the smart crop are the opened picture's (PictureSetupFor),
  // and JobFromSettings writes them from it, the placement with them.
  Row smartCrop{"--smart-crop",
                nullptr,
                kOptional,
                "centre|attention",
                "crop to the target's proportions, centred or on the picture's most "
                "interesting part (edges, saturated colours, skin tones)",
                "off; centre when given without a value",
                kForRenderJobs,
                kCrop};
  // ParsesText hands the lambda the value text, or nullptr when the optional value is left out.
  // "center" is read as an alias of centre, but a job file writes centre.
  smartCrop = ParsesText<RenderOptions>(
      std::move(smartCrop),
      [placement = Words<int32_t>(
           {{"centre", app::kSmartCropCentre}, {"attention", app::kSmartCropAttention}},
           app::kSmartCropCentre, {{"center", app::kSmartCropCentre}})](
          RenderOptions& options, const std::string* text) -> std::string {
        // Without a value the placement is centre. With a value it must be a listed word or the
        // alias, so "attention" gives kSmartCropAttention and "middle" gives no value.
        const std::optional<int32_t> chosen = text != nullptr
                                                  ? placement.parse(*text)
                                                  : std::optional<int32_t>(app::kSmartCropCentre);
        // The message reads "--smart-crop takes centre or attention"; the alias is not named in
        // it.
        if (!chosen) return "--smart-crop takes " + placement.takes;
        options.smartCrop = true;
        options.smartCropPlacement = *chosen;
        return "";
      });
  // Copies only the placement; options.smartCrop is not read here.
  smartCrop.apply = [](const RenderOptions& options) {
    *app::GetSmartCropPlacement() = options.smartCropPlacement;
  };

  Row crop = ParsesText<RenderOptions>(
      Row{"--crop", nullptr, kValue, "L,T,R,B", "crop rectangle as fractions 0-1",
          "the whole picture", kForRenderJobs, kCrop},
      [](RenderOptions& options, const std::string* text) -> std::string {
        // A list that is not four fractions from 0 to 1 leaves crop empty and fails here, before
        // the ordering test.
        options.crop = ParseCropFractions(*text);
        if (!options.crop) return "--crop takes L,T,R,B, four fractions from 0 to 1";
        // An empty or inverted rectangle holds no picture to resize.
        if (!(options.crop->left < options.crop->right &&
              options.crop->top < options.crop->bottom)) {
          // For example "0.2,0,0.2,1" has L equal to R and is refused here.
          return "--crop needs L < R and T < B";
        }
        return "";
      });

  // --sharpen alone takes the kept strength; ApplyJobSettings lays both on in order.
  Row sharpen = ParsesText<RenderOptions>(
      Row{"--sharpen", nullptr, kOptional, "OPACITY", "sharpen, with this strength 0-1",
          "off; 0.12 when given without a strength", kForRenderJobs, kCrop},
      [opacity = Opacity()](RenderOptions& options, const std::string* text) -> std::string {
        // Without a strength only sharpenDefault is set, and sharpen stays empty.
        if (text == nullptr) {
          options.sharpenDefault = true;
          return "";
        }
        // A strength outside 0-1, or with trailing text, leaves sharpen empty and fails.
        options.sharpen = opacity.parse(*text);
        if (!options.sharpen) return "--sharpen takes " + opacity.takes;
        return "";
      });
  // Written under --sharpen only while sharpening is enabled. The --sharpen-strength row writes
  // the same opacity only while it is disabled, so a saved job holds exactly one of the two keys.
  sharpen.write = []() -> std::optional<JobValue> {
    const imaging::SharpenSettings& settings = *app::GetSharpenSettings();
    if (settings.enabled == 0) return std::nullopt;
    return FractionValue(settings.opacity);
  };
  Row sharpenStrength =
      Into(Row{"--sharpen-strength", nullptr, kValue, "OPACITY",
               "the strength sharpening keeps while it is off (job files keep it)", "0.12",
               kForRenderJobs, kCrop},
           Opacity(), &RenderOptions::sharpenStrength);
  // The complement of --sharpen's write: enabled and disabled never both hold, so the kept
  // strength survives in a job file while sharpening is off.
  sharpenStrength.write = []() -> std::optional<JobValue> {
    const imaging::SharpenSettings& settings = *app::GetSharpenSettings();
    if (settings.enabled != 0) return std::nullopt;
    return FractionValue(settings.opacity);
  };

  // --bind and --no-resize tie their values to app::GetSizeLockMode and app::GetResizeEnabled
  // through Keeps and Flag. --turn gives IntRange its own wording, so its error reads "--turn
  // takes a count of quarter turns, 0 to 1000".
  return {
      // thumbnail reads its box itself.
      Row{"--size", nullptr, kValue, "WxH|N",
          "the box to fit into; one side may be 0, or one number N for the longer side "
          "(required)",
          nullptr, kForThumbnail, kSize},
      size,
      Row{"--fit", nullptr, kValue, "1|2|3",
          "fit inside (1), exactly (2), inside never enlarging (3)", "1", kForThumbnail, kSize},
      Keeps(
          Row{"--bind", nullptr, kValue, "both|width|height",
              "which sides limit a frame style's result", "both", kForRenderJobs, kSize},
          Words<int32_t>(
              {{"both", app::kBindBoth}, {"width", app::kBindWidth}, {"height", app::kBindHeight}},
              app::kBindBoth),
          &RenderOptions::bind, app::GetSizeLockMode),
      Flag(Row{"--no-resize", nullptr, kSwitch, nullptr, "keep the picture's own scale", nullptr,
               kForRenderJobs, kSize},
           &RenderOptions::noResize, app::GetResizeEnabled, 0),
      resampler,

      crop,
      smartCrop,
      Into(Row{"--smart-crop-rect", nullptr, kValue, "L,T,R,B",
               "with --smart-crop: its rectangle as adjusted by hand, fractions after the turns",
               "worked out from the picture", kForRenderJobs, kCrop},
           Rectangle(), &RenderOptions::smartRect),
      Into(Row{"--turn", nullptr, kValue, "N", "quarter turns clockwise", "0", kForRenderJobs,
               kCrop},
           IntRange(0, 1000, "a count of quarter turns, 0 to 1000"), &RenderOptions::turns),
      sharpen,
      sharpenStrength,
  };
}

}  // namespace velmora::job::rows

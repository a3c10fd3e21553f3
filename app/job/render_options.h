// The options of `velmora-cli render`, parsed into plain values, and how they are laid
// onto the job settings the way a user of the main window would set them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/job/format_options.h"
#include "app/job/value_types.h"
#include "imaging/crop.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::job {

struct RenderOptions {
  std::string input;
  std::string output;
  std::optional<int32_t> width, height;  // --size WxH
  std::optional<int32_t> bind;           // --bind: size-lock mode
  bool noResize = false;
  bool overwriteInput = false;            // --overwrite-input: the output may replace the input
  std::optional<imaging::CropRect> crop;  // --crop L,T,R,B (fractions, after the turns)
  bool smartCrop = false;
  int32_t smartCropPlacement = 0;    // --smart-crop=centre|attention (app::SmartCropPlacement)
  std::optional<int32_t> resampler;  // --resampler area|lanczos3 (app::Resampler)
  int32_t turns = 0;                 // presses of the turn-right button
  std::optional<int32_t> frame;      // --frame N of a video; else the thumbnail's frame
  std::optional<float> sharpen;      // --sharpen[=OPACITY]; bare takes the stored opacity
  bool sharpenDefault = false;
  std::optional<float> sharpenStrength;        // --sharpen-strength: kept while sharpening is off
  std::optional<imaging::CropRect> smartRect;  // --smart-crop-rect: adjusted by hand
  std::optional<int32_t> style;
  std::optional<int32_t> effect;
  std::optional<int32_t> stylesKind;
  std::optional<int32_t> mask;
  bool maskFit = false, maskInvert = false, maskFlipH = false, maskFlipV = false;
  std::optional<int32_t> maskTurn;
  std::optional<uint32_t> background;  // a colour value (red in the low byte)
  FormatOptions format;
  imaging::watermark::WatermarkSettings watermark;  // --logo..., --text... (watermark_options.h)
  bool fontGiven = false;                           // --font named a family
  bool plain = false;                               // --plain: no style and no mask
  bool help = false;                                // -h or --help: nothing else matters
};

// Parses the arguments after "render" (read against the shared option table, each
// option by its row). False with `error` set on a usage error.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                        std::string& error);

}  // namespace velmora::job

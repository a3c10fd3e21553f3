#include "app/job/render_options.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/job/arguments.h"
#include "app/job/option_table.h"
#include "app/job/watermark_options.h"
#include "app/job_settings.h"
#include "imaging/styles/style_settings.h"

namespace velmora::job {
namespace {

struct EffectPart {
  const char* name;
  int32_t flag;
};
constexpr EffectPart kEffectParts[] = {{"corners", imaging::kEffectCornerMask},
                                       {"soft-border", imaging::kEffectSoftBorder},
                                       {"bevel", imaging::kEffectBevel},
                                       {"shadow", imaging::kEffectShadow}};

std::optional<float> ParseFraction(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 || value > 1.0) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

}  // namespace

std::optional<int32_t> EffectFlags(const std::string& name) {
  if (name == "original") return imaging::kEffectOriginal;
  if (name == "soft-border") return imaging::kEffectSoftBorderOnly;
  if (name == "bevel") return imaging::kEffectBevelOnly;
  if (name == "shadow") return imaging::kEffectShadowOnly;
  if (name == "bevel-shadow") return imaging::kEffectBevelAndShadow;
  if (name == "none") return 0;
  // Any other combination: its parts joined by "+", each at most once.
  int32_t flags = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t plus = name.find('+', start);
    if (plus == std::string::npos) plus = name.size();
    const std::string part = name.substr(start, plus - start);
    int32_t bit = 0;
    for (const EffectPart& known : kEffectParts) {
      if (part == known.name) bit = known.flag;
    }
    if (bit == 0 || (flags & bit) != 0) return std::nullopt;
    flags |= bit;
    start = plus + 1;
  }
  return flags;
}

std::string EffectText(int32_t flags) {
  switch (flags) {
    case imaging::kEffectOriginal:
      return "original";
    case imaging::kEffectSoftBorderOnly:
      return "soft-border";
    case imaging::kEffectBevelOnly:
      return "bevel";
    case imaging::kEffectShadowOnly:
      return "shadow";
    case imaging::kEffectBevelAndShadow:
      return "bevel-shadow";
    default:
      break;
  }
  std::string text;
  for (const EffectPart& part : kEffectParts) {
    if ((flags & part.flag) != 0) text += (text.empty() ? "" : "+") + std::string(part.name);
  }
  return text.empty() ? "none" : text;
}

std::optional<uint32_t> ParseWebColour(const std::string& text) {
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char c : text) {
    const char lower = static_cast<char>(c | 0x20);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      digit = static_cast<uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
    rgb = rgb << 4 | digit;
  }
  const uint32_t red = rgb >> 16, green = rgb >> 8 & 0xFF, blue = rgb & 0xFF;
  return red | green << 8 | blue << 16;
}

std::optional<imaging::CropRect> ParseCropFractions(const std::string& text) {
  float values[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    if ((i < 3) == (comma == std::string::npos)) return std::nullopt;
    const auto value = ParseFraction(text.substr(start, comma - start));
    if (!value) return std::nullopt;
    values[i] = *value;
    start = comma + 1;
  }
  return imaging::CropRect{values[0], values[1], values[2], values[3]};
}

bool ParseRenderOptions(const std::vector<std::string>& commandLine, RenderOptions& options,
                        std::string& error) {
  CommandLine line;
  if (!ReadCommandLine(commandLine, kForRender, line, error)) return false;
  if (line.help) {
    options.help = true;
    return true;
  }
  const std::vector<std::string>& args = line.options;
  const std::vector<std::string>& files = line.files;
  for (size_t i = 0; i < args.size(); ++i) {
    switch (ParseFormatOption(args, i, options.format, error)) {
      case OptionResult::kConsumed:
        continue;
      case OptionResult::kError:
        return false;
      case OptionResult::kNotMine:
        break;
    }
    switch (ParseReadOption(args, i, error)) {
      case OptionResult::kConsumed:
        continue;
      case OptionResult::kError:
        return false;
      case OptionResult::kNotMine:
        break;
    }
    if (args[i] == "--font" || args[i].rfind("--font=", 0) == 0) options.fontGiven = true;
    switch (ParseWatermarkOption(args, i, options.watermark, error)) {
      case OptionResult::kConsumed:
        continue;
      case OptionResult::kError:
        return false;
      case OptionResult::kNotMine:
        break;
    }
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      const size_t equals = name.find('=');
      if (equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    // Flags without a value.
    if (!inlineValue) {
      bool* flag = nullptr;
      if (name == "--no-resize") flag = &options.noResize;
      if (name == "--plain") flag = &options.plain;
      if (name == "--overwrite-input") flag = &options.overwriteInput;
      if (name == "--smart-crop") flag = &options.smartCrop;
      if (name == "--mask-fit") flag = &options.maskFit;
      if (name == "--mask-invert") flag = &options.maskInvert;
      if (name == "--mask-flip-h") flag = &options.maskFlipH;
      if (name == "--mask-flip-v") flag = &options.maskFlipV;
      if (name == "--sharpen") flag = &options.sharpenDefault;
      if (flag != nullptr) {
        *flag = true;
        if (name == "--smart-crop") options.smartCropPlacement = app::kSmartCropCentre;
        continue;
      }
    }
    if (name == "--smart-crop") {
      if (*inlineValue == "centre" || *inlineValue == "center") {
        options.smartCropPlacement = app::kSmartCropCentre;
      } else if (*inlineValue == "attention") {
        options.smartCropPlacement = app::kSmartCropAttention;
      } else {
        error = "--smart-crop takes centre or attention";
        return false;
      }
      options.smartCrop = true;
      continue;
    }
    if (name == "--sharpen") {
      const auto opacity = ParseFraction(*inlineValue);
      if (!opacity) {
        error = "--sharpen takes an opacity from 0 to 1";
        return false;
      }
      options.sharpen = *opacity;
      continue;
    }
    static const char* const kValued[] = {"-o",
                                          "--output",
                                          "--size",
                                          "--bind",
                                          "--crop",
                                          "--turn",
                                          "--style",
                                          "--effect",
                                          "--mask",
                                          "--mask-turn",
                                          "--background",
                                          "--styles-kind",
                                          "--frame",
                                          "--resampler",
                                          "--sharpen-strength",
                                          "--smart-crop-rect"};
    bool known = false;
    for (const char* valued : kValued) known = known || name == valued;
    if (!known) {
      error = "unknown option " + name;
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      inlineValue = args[++i];
    }
    const std::string& value = *inlineValue;
    if (name == "-o" || name == "--output") {
      options.output = value;
    } else if (name == "--size") {
      int32_t w = 0, h = 0;
      // The main window's fields take 3 to 5999.
      if (!ParseSize(value, 3, 5999, w, h)) {
        error = "--size takes WxH with sides from 3 to 5999";
        return false;
      }
      options.width = w;
      options.height = h;
    } else if (name == "--bind") {
      if (value == "both")
        options.bind = app::kBindBoth;
      else if (value == "width")
        options.bind = app::kBindWidth;
      else if (value == "height")
        options.bind = app::kBindHeight;
      else {
        error = "--bind takes both, width or height";
        return false;
      }
    } else if (name == "--sharpen-strength") {
      options.sharpenStrength = ParseFraction(value);
      if (!options.sharpenStrength) {
        error = "--sharpen-strength takes an opacity from 0 to 1";
        return false;
      }
    } else if (name == "--smart-crop-rect") {
      options.smartRect = ParseCropFractions(value);
      if (!options.smartRect || !(options.smartRect->left < options.smartRect->right &&
                                  options.smartRect->top < options.smartRect->bottom)) {
        error = "--smart-crop-rect takes L,T,R,B, four fractions from 0 to 1, L < R and T < B";
        return false;
      }
    } else if (name == "--crop") {
      options.crop = ParseCropFractions(value);
      if (!options.crop) {
        error = "--crop takes L,T,R,B, four fractions from 0 to 1";
        return false;
      }
      // An empty or inverted rectangle holds no picture to resize.
      if (!(options.crop->left < options.crop->right && options.crop->top < options.crop->bottom)) {
        error = "--crop needs L < R and T < B";
        return false;
      }
    } else if (name == "--turn") {
      const auto turns = ParseInteger(value, 0, 1000);
      if (!turns) {
        error = "--turn takes a count of quarter turns, 0 to 1000";
        return false;
      }
      options.turns = *turns;
    } else if (name == "--frame") {
      options.frame = ParseInteger(value, 0, INT32_MAX);
      if (!options.frame) {
        error = "--frame takes a frame number from 0";
        return false;
      }
    } else if (name == "--style" || name == "--mask") {
      const auto index = ParseInteger(value, 0, 1000);
      if (!index) {
        error = name + " takes an index from the list";
        return false;
      }
      (name == "--style" ? options.style : options.mask) = *index;
    } else if (name == "--effect") {
      options.effect = EffectFlags(value);
      if (!options.effect) {
        error =
            "--effect takes original, soft-border, bevel, shadow or bevel-shadow, or parts "
            "joined by + (corners, soft-border, bevel, shadow), or none";
        return false;
      }
    } else if (name == "--styles-kind") {
      if (value == "styles")
        options.stylesKind = imaging::kStyleKindStyles;
      else if (value == "masks")
        options.stylesKind = imaging::kStyleKindMasks;
      else {
        error = "--styles-kind takes styles or masks";
        return false;
      }
    } else if (name == "--mask-turn") {
      options.maskTurn = ParseInteger(value, 0, 3);
      if (!options.maskTurn) {
        error = "--mask-turn takes 0 to 3";
        return false;
      }
    } else if (name == "--resampler") {
      if (value == "area") {
        options.resampler = app::kResamplerArea;
      } else if (value == "lanczos3") {
        options.resampler = app::kResamplerLanczos3;
      } else {
        error = "--resampler takes area or lanczos3";
        return false;
      }
    } else if (name == "--background") {
      options.background =
          value == "none" ? std::optional(imaging::kTransparentBackground) : ParseWebColour(value);
      if (!options.background) {
        error = "--background takes a colour as RRGGBB, or none";
        return false;
      }
    }
  }
  if (files.size() != 1) {
    error = files.empty() ? "render needs an input file" : "render takes one input file";
    return false;
  }
  options.input = files.front();
  if (options.output.empty()) {
    error = "render needs an output file (-o OUTPUT)";
    return false;
  }
  if (options.plain && (options.style || options.effect || options.mask ||
                        options.stylesKind == imaging::kStyleKindMasks)) {
    error = "--plain excludes --style, --effect, --mask and --styles-kind masks";
    return false;
  }
  if (options.crop && options.smartCrop) {
    error = "--crop and --smart-crop exclude each other";
    return false;
  }
  // A mask number alone would be ignored while the styles are chosen; naming one asks
  // for masks. Said alongside --styles-kind styles (as saved jobs do) it is the mask
  // remembered for when masks are chosen.
  if (options.mask && !options.stylesKind) options.stylesKind = imaging::kStyleKindMasks;
  return true;
}

}  // namespace velmora::job

#include "app/job/format_options.h"

#include "app/job/arguments.h"
#include "app/metadata/picture_metadata.h"
#include "host/image_file_services.h"
#include "imaging/watermark/icon_module.h"

namespace velmora::job {

OptionResult ParseFormatOption(const std::vector<std::string>& args, size_t& index,
                               FormatOptions& options, std::string& error) {
  const std::string& name = args[index];
  if (name == "--keep-metadata" || name.rfind("--keep-metadata=", 0) == 0) {
    const std::string value =
        name.size() > 15 ? name.substr(16)
                         : std::string(metadata::KeepMetadataName(metadata::KeepMetadata::kAll));
    const auto keep = metadata::ParseKeepMetadata(value);
    if (!keep) {
      error = "--keep-metadata takes all, copyright or none";
      return OptionResult::kError;
    }
    options.keepMetadata = static_cast<int32_t>(*keep);
    return OptionResult::kConsumed;
  }
  if (name == "--png-interlace") {
    options.pngInterlaced = 1;
    return OptionResult::kConsumed;
  }
  if (name == "--webp-lossless") {
    options.webpLossless = 1;
    return OptionResult::kConsumed;
  }
  if (name != "--quality" && name != "--gif-colors" && name != "--png-colors" &&
      name != "--bmp-bits" && name != "--avif-speed" && name != "--format") {
    return OptionResult::kNotMine;
  }
  if (index + 1 >= args.size()) {
    error = name + " needs a value";
    return OptionResult::kError;
  }
  const std::string& value = args[++index];
  if (name == "--format") {
    options.format = value;
    if (value.empty() || value.find('/') != std::string::npos) {
      error = "--format takes an extension such as png or jpg";
    }
  } else if (name == "--quality") {
    const auto quality = ParseInteger(value, 0, 100);
    if (!quality)
      error = "--quality takes 0 to 100";
    else
      options.jpegQuality = *quality;
    options.qualityGiven = true;
  } else if (name == "--avif-speed") {
    const auto speed = ParseInteger(value, 0, 9);
    if (!speed)
      error = "--avif-speed takes 0 to 9";
    else
      options.avifSpeed = *speed;
  } else if (name == "--gif-colors") {
    const auto colours = ParseInteger(value, 2, 256);
    if (!colours)
      error = "--gif-colors takes 2 to 256";
    else
      options.gifColours = *colours;
  } else if (name == "--png-colors") {
    options.pngColoursGiven = true;
    if (value == "8")
      options.pngColourMode = 1;
    else if (value == "24")
      options.pngColourMode = 2;
    else if (value == "32")
      options.pngColourMode = 3;
    else
      error = "--png-colors takes 8, 24 or 32";
  } else {
    if (value == "8" || value == "24" || value == "32")
      options.bmpBits = std::stoi(value);
    else
      error = "--bmp-bits takes 8, 24 or 32";
  }
  return error.empty() ? OptionResult::kConsumed : OptionResult::kError;
}

OptionResult ParseReadOption(const std::vector<std::string>& args, size_t& index,
                             std::string& error) {
  std::string name = args[index];
  std::string value;
  if (name.rfind("--icon-entry=", 0) == 0) {
    value = name.substr(name.find('=') + 1);
  } else if (name == "--icon-entry") {
    if (index + 1 >= args.size()) {
      error = name + " needs a value";
      return OptionResult::kError;
    }
    value = args[++index];
  } else {
    return OptionResult::kNotMine;
  }
  const auto entry = ParseInteger(value, 0, 65535);
  if (!entry) {
    error = "--icon-entry takes an entry number from 0";
    return OptionResult::kError;
  }
  imaging::watermark::SetIconEntry(*entry);
  return OptionResult::kConsumed;
}

void HandOverFormatOptions(const FormatOptions& options) {
  host::SetJpegQuality(options.jpegQuality);
  host::SetWebpSettings(options.qualityGiven ? options.jpegQuality : 90, options.webpLossless);
  host::SetAvifSettings(options.qualityGiven ? options.jpegQuality : 60, options.avifSpeed);
  host::SetGifColours(options.gifColours);
  host::SetPngSettings(options.pngColourMode, options.pngInterlaced, 1);
  host::SetBmpBits(options.bmpBits);
}

}  // namespace velmora::job

#include "app/cli/picture_io.h"

#include <cctype>
#include <filesystem>

#include "app/cli/arguments.h"
#include "app/cli/command.h"
#include "app/library_reasons.h"
#include "app/cli/render_options.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/watermark/icon_module.h"

namespace velmora::cli {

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
  watermark::SetIconEntry(*entry);
  return OptionResult::kConsumed;
}

bool CheckNotOverwritingInput(const std::string& input, const std::string& output,
                              bool overwriteAllowed) {
  if (overwriteAllowed) return true;
  namespace fs = std::filesystem;
  std::error_code error;
  // The same file under another name (a link, "./a.jpg") is the same original.
  bool same = fs::equivalent(input, output, error);
  if (error) same = fs::weakly_canonical(input, error) == fs::weakly_canonical(output, error);
  if (!same) return true;
  PrintError(output + " is the input file; give --overwrite-input to replace it");
  return false;
}

DibImage* ReadPicture(const std::string& path) {
  if (host::FindModuleForFile(path) == nullptr) {
    PrintError(path + ": cannot read the file: " + DescribeUnreadable(path));
    return nullptr;
  }
  int32_t err = 0;
  DibImage* picture = nullptr;
  {
    app::LibraryReasons reasons(path);
    picture = host::ReadImage(path, nullptr, &err);
  }
  if (picture == nullptr)
    PrintError(path + ": cannot read the picture: " + DescribeUnreadable(path));
  return picture;
}

namespace {

std::string LowerExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

bool CarriesTransparency(const std::string& path) {
  if (LowerExtension(path) == ".ico") return true;
  ImageInfo info{};
  return host::GetImageInfo(path, &info) == 0 && info.bitsPerPixel == 32;
}

// Whether a picture carries transparency is a property of its source, not of its
// pixels: resampling an opaque picture may leave an alpha of 254 here and there.
void FitTransparencyToOutput(const std::string& path, DibImage* picture,
                             const FormatOptions& format, uint32_t backgroundPixel,
                             bool carriesTransparency) {
  RasterServices* raster = host::Raster();
  if (picture == nullptr || raster == nullptr || !carriesTransparency) return;
  const std::string extension = LowerExtension(path);
  const bool png = extension == ".png";
  const bool keeps = (png && (!format.pngColoursGiven || format.pngColourMode == 3)) ||
                     extension == ".tga" || extension == ".webp" ||
                     (extension == ".bmp" && format.bmpBits == 32);
  if (!keeps) {
    raster->FlattenOnColour(picture, backgroundPixel);
  } else if (png && format.pngColourMode != 3) {
    host::SetPngSettings(3, format.pngInterlaced, 1);
  }
}

bool WritePicture(const std::string& path, DibImage* picture, const std::string& source,
                  int32_t keepMetadata) {
  ModuleTable* module = host::FindModuleForFile(path);
  bool written = false;
  if (module == nullptr || (module->CanWrite32() == 0 && module->CanWrite24() == 0)) {
    PrintError(path + ": no module writes files of this type");
  } else if (app::LibraryReasons reasons(path);
             WriteKeepingMetadata(path, source, keepMetadata, [&](const std::string& to) {
               return host::WriteImage(to, picture);
             }) != 0) {
    reasons.Finish();
    PrintError(path + ": cannot write the picture: " + DescribeUnwritable(path));
  } else {
    written = true;
  }
  if (RasterServices* raster = host::Raster(); raster != nullptr) raster->FreeImage32(picture);
  return written;
}

OptionResult ParseWriteOption(const std::vector<std::string>& args, size_t& index,
                              WriteOptions& options, std::string& error) {
  const std::string& name = args[index];
  if (name == "--output") {
    options.output = args[++index];
  } else if (name == "--overwrite-input") {
    options.overwriteInput = true;
  } else if (name == "--background") {
    const auto colour = ParseWebColour(args[++index]);
    if (!colour) {
      error = "--background takes a colour as RRGGBB";
      return OptionResult::kError;
    }
    options.backgroundPixel = MakePixel(*colour & 0xFF, *colour >> 8 & 0xFF, *colour >> 16 & 0xFF);
  } else {
    return OptionResult::kNotMine;
  }
  return OptionResult::kConsumed;
}

}  // namespace velmora::cli

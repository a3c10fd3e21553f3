/*
 * Reads and writes pictures through the host's modules for the command-line commands, and reports
 * each failure with PrintError before it returns null or false. A picture comes from ReadPicture.
 * FitTransparencyToOutput then makes it opaque, flattens it onto the background pixel, or switches
 * the PNG settings. WritePicture hands it to the module, through WriteKeepingMetadata so metadata
 * can go along, and frees it whether or not the write succeeded. CheckNotOverwritingInput and
 * CheckNamedFiles are checks made before any work. ParseWriteOption is one step of an option loop
 * and moves the shared index past any value it takes.
 */
#include "app/cli/picture_io.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "app/cli/command.h"
#include "app/job/arguments.h"
#include "app/job/output_formats.h"
#include "app/job/render_options.h"
#include "app/library_reasons.h"
#include "app/metadata/picture_metadata.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/text/text_renderer.h"
#include "imaging/watermark/icon_file.h"

namespace velmora::cli {

int32_t WriteKeepingMetadata(const std::string& output, const std::string& source,
                             int32_t keepMetadata,
                             const std::function<int32_t(const std::string& path)>& writePicture) {
  // keepMetadata arrives as the integer FormatOptions holds. kNone skips the metadata path
  // entirely, and writePicture is called once with the output path.
  const auto keep = static_cast<metadata::KeepMetadata>(keepMetadata);
  if (keep == metadata::KeepMetadata::kNone) return writePicture(output);
  // An extension that names no known output format is treated like a format without metadata: the
  // picture is still written, with only a note.
  if (const OutputFormat* written = OutputFormatOfPath(output);
      written == nullptr || !written->carriesMetadata) {
    PrintError("note: --keep-metadata: " + output +
               ": this format carries no metadata; written without it");
    return writePicture(output);
  }
  // The note is printed only when the write itself returned 0; a failed write is reported by the
  // caller, as WritePicture does.
  std::string note;
  const int32_t written = metadata::WriteWithMetadata(output, source, keep, writePicture, &note);
  if (!note.empty() && written == 0) PrintError("note: " + output + ": " + note);
  return written;
}

bool CheckNotOverwritingInput(const std::string& input, const std::string& output,
                              bool overwriteAllowed) {
  if (overwriteAllowed) return true;
  namespace fs = std::filesystem;
  std::error_code error;
  // The same file under another name (a link, "./a.jpg") is the same original.
  bool same = fs::equivalent(input, output, error);
  // When equivalent reports an error, for example because the output does not exist yet, the
  // resolved paths are compared instead, so "./a.jpg" still matches "a.jpg".
  if (error) same = fs::weakly_canonical(input, error) == fs::weakly_canonical(output, error);
  if (!same) return true;
  PrintError(output + " is the input file; give --overwrite-input to replace it");
  return false;
}

DibImage* ReadPicture(const std::string& path) {
  // A file that no module claims is refused before any read, and DescribeUnreadable supplies the
  // reason.
  if (host::FindModuleForFile(path) == nullptr) {
    PrintError(path + ": cannot read the file: " + DescribeUnreadable(path));
    return nullptr;
  }
  int32_t err = 0;
  DibImage* picture = nullptr;
  {
    // The braces end reasons' lifetime right after ReadImage and before any message is printed.
    app::LibraryReasons reasons(path);
    picture = host::ReadImage(path, nullptr, &err);
  }
  if (picture == nullptr)
    PrintError(path + ": cannot read the picture: " + DescribeUnreadable(path));
  return picture;
}

namespace {

// Takes only the file name's last extension, with its dot and lower-cased: "pics.v2/Logo.ICO"
// gives ".ico", and a name with no dot gives "".
std::string LowerExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

bool CarriesTransparency(const std::string& path) {
  // Icons count as transparent from their extension alone. Any other file counts only when the
  // host reports 32 bits per pixel, and a failed GetImageInfo counts as opaque.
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
  // Without a picture or raster services, nothing is changed.
  if (picture == nullptr || raster == nullptr) return;
  if (!carriesTransparency) {
    // Writers that keep alpha would keep that stray 254 too.
    raster->SetAlphaChannel(picture, 255);
    return;
  }
  // Three outcomes. If the format does not keep alpha, or is unknown, the picture is flattened
  // onto backgroundPixel. If it is a PNG whose colour mode is not 3, the PNG settings switch to
  // mode 3 with the chosen interlacing. Otherwise the alpha is kept as it is.
  const OutputFormat* written = OutputFormatOfPath(path);
  const bool png = written != nullptr && written->alpha == AlphaRule::kPngColours;
  const bool keeps =
      written != nullptr &&
      KeepsAlpha(*written, {format.pngColourMode, format.pngColoursGiven, format.bmpBits});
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
  // The module must write at least 32-bit or 24-bit pictures; otherwise no write is attempted.
  if (module == nullptr || (module->CanWrite32() == 0 && module->CanWrite24() == 0)) {
    PrintError(path + ": no module writes files of this type");
  } else if (app::LibraryReasons reasons(path);
             WriteKeepingMetadata(path, source, keepMetadata, [&](const std::string& to) {
               return host::WriteImage(to, picture);
             }) != 0) {
    // reasons is finished before DescribeUnwritable is asked why the write failed.
    reasons.Finish();
    PrintError(path + ": cannot write the picture: " + DescribeUnwritable(path));
  } else {
    written = true;
  }
  // The picture is freed on every path, including when no module was found, so the caller must
  // neither use nor free it afterwards.
  if (RasterServices* raster = host::Raster(); raster != nullptr) raster->FreeImage32(picture);
  return written;
}

OptionResult ParseWriteOption(const std::vector<std::string>& args, size_t& index,
                              WriteOptions& options, std::string& error) {
  const std::string& name = args[index];
  if (name == "--output") {
    // A value is taken from the following argument, and index is left on it so the caller's loop
    // steps past it.
    options.output = args[++index];
  } else if (name == "--overwrite-input") {
    options.overwriteInput = true;
  } else if (name == "--background") {
    const auto colour = ParseWebColour(args[++index]);
    if (!colour) {
      error = "--background takes a colour as RRGGBB";
      return OptionResult::kError;
    }
    // The parsed colour is split into its low, middle and high bytes in that order: 0xFF8000
    // passes 0x00, 0x80, 0xFF.
    options.backgroundPixel = MakePixel(*colour & 0xFF, *colour >> 8 & 0xFF, *colour >> 16 & 0xFF);
  } else {
    // index is left unchanged so the caller can offer the same argument to its next parser.
    return OptionResult::kNotMine;
  }
  return OptionResult::kConsumed;
}

bool CheckNamedFiles(const RenderOptions& options) {
  const imaging::watermark::WatermarkSettings& marks = options.watermark;
  if (!marks.logoPath.empty()) {
    // find_last_of gives npos when there is no dot; min turns that into the string's size, so the
    // extension is empty.
    std::string extension =
        marks.logoPath.substr(std::min(marks.logoPath.size(), marks.logoPath.find_last_of('.')));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DibImage* logo = nullptr;
    {
      app::LibraryReasons reasons(marks.logoPath);
      if (extension == ".ico") {
        logo = imaging::watermark::ReadIconImage(host::Raster(), marks.logoPath, marks.logoIconIndex);
      } else if (host::FindModuleForFile(marks.logoPath) != nullptr) {
        int32_t err = 0;
        logo = host::ReadImage(marks.logoPath, nullptr, &err);
      }
    }
    if (logo == nullptr) {
      PrintError("--logo " + marks.logoPath + ": " + DescribeUnreadable(marks.logoPath));
      return false;
    }
    // The logo is loaded only to prove it can be read, then freed at once.
    host::Raster()->FreeImage32(logo);
  }
  if (options.fontGiven && !marks.watermarkText.empty() &&
      marks.watermarkText != imaging::watermark::kExampleText) {
    const std::string& wanted = marks.textFont.faceName;
    const imaging::text::FontFamilyMatch match = imaging::text::MatchFontFamily(marks.textFont);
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

}  // namespace velmora::cli

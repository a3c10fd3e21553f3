// info [--json] FILE...: what the reader modules report about each file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/batch/json_quote.h"
#include "app/cli/command.h"
#include "app/library_reasons.h"
#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"
#include "app/job/option_table.h"
#include "app/metadata/picture_metadata.h"
#include "app/startup.h"
#include "host/abi/module_table.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "plugins/gif/byte_source.h"
#include "plugins/gif/gif_scanner.h"

namespace velmora::cli {
namespace {

// A GIF file by its signature, whatever its name.
bool IsGifFile(const std::string& path) {
  // Reads the first four bytes; a file that cannot be opened or is shorter than four bytes counts
  // as not GIF.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char signature[4] = {};
  const bool gif = std::fread(signature, 1, 4, file) == 4 && std::memcmp(signature, "GIF8", 4) == 0;
  std::fclose(file);
  return gif;
}

// Scans the file through the GIF scanner; returns 0 when the file cannot be opened, which the
// caller raises to 1.
int32_t CountGifImages(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  formats::gif::StreamSource source(file);
  const int32_t count = formats::gif::CountImages(source);
  std::fclose(file);
  return count;
}

// Uses the stream's default float formatting of six significant digits, so 30 prints as "30" and
// 29.97 as "29.97".
std::string JsonNumber(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

constexpr const char* kUsage = "info [--json] [--icon-entry N] FILE...";

int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  if (!ReadCommandLine(args, kForInfo, line, error)) return UsageError(error);
  if (line.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Shows each file's size, depth and frames; - reads standard input.\n"
              << OptionsHelp(kForInfo);
    return 0;
  }
  bool json = false;
  // ParseReadOption handles options such as --icon-entry and reports an error for a bad one; any
  // option it does not claim matters only if it is --json.
  for (size_t i = 0; i < line.options.size(); ++i) {
    if (const OptionResult read = ParseReadOption(line.options, i, error);
        read != OptionResult::kNotMine) {
      if (read == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (line.options[i] == "--json") json = true;
  }
  const std::vector<std::string>& files = line.files;
  if (files.empty()) return UsageError("info needs at least one file");
  app::StartUp();

  int exitStatus = 0;
  bool first = true;
  // The JSON array is printed whole at the end, so errors on standard error never
  // split it.
  std::ostringstream array;
  // Declared outside the loop, so standard input is opened at the first - only. A later - reuses
  // the path of that first opening instead of reading the stream again.
  InputFile standardInput;  // "-" may be named once
  for (const auto& named : files) {
    ImageInfo info{};
    if (named == "-" && !standardInput.isStandardInput() && !standardInput.Open(named, error)) {
      PrintError(error);
      exitStatus = 1;
      continue;
    }
    const std::string& file = named == "-" ? standardInput.path() : named;
    if (named != "-") {
      // A nonempty text from RefuseSpecialInput is its reason for refusing the named file.
      if (const std::string refused = RefuseSpecialInput(named); !refused.empty()) {
        PrintError(refused);
        exitStatus = 1;
        continue;
      }
    }
    // Each failing file sets the exit status to 1 and the loop moves on, so one bad file does not
    // stop the rest.
    if (host::FindModuleForFile(file) == nullptr) {
      PrintError(named + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    int32_t status = 0;
    {
      // The block ends the LibraryReasons object right after GetImageInfo, so it covers only that
      // call.
      app::LibraryReasons reasons(named);
      status = host::GetImageInfo(file, &info);
    }
    if (status != 0) {
      PrintError(named + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    // The GIF library answers for the first image only; an animation's frames are
    // counted here.
    if (info.isVideo == 0 && info.frameCount == 1 && IsGifFile(file)) {
      // The max keeps the frame count at 1 or more when the scan finds no image.
      info.frameCount = std::max(1, CountGifImages(file));
    }
    // The format is the reading module's own description, the same for every file it
    // reads; the rest comes from the file's metadata.
    ModuleTable* module = host::FindModuleForFile(file);
    const char* described = module != nullptr ? module->GetDescription() : nullptr;
    const std::string format = described != nullptr ? described : "";
    struct stat facts {};
    // -1 when stat fails.
    const int64_t fileSize = stat(file.c_str(), &facts) == 0 ? facts.st_size : -1;
    // Videos skip the metadata read and keep a default PictureFacts.
    const metadata::PictureFacts meta =
        info.isVideo != 0 ? metadata::PictureFacts{} : metadata::ReadPictureFacts(file);
    if (json) {
      // Entries after the first get a leading comma. first turns false only after a file's entry
      // is written, so failed files add nothing to the array.
      array << (first ? "\n  " : ",\n  ") << "{\"path\": " << batch::JsonQuote(named)
            << ", \"width\": " << info.width << ", \"height\": " << info.height
            << ", \"bitsPerPixel\": " << info.bitsPerPixel
            << ", \"isVideo\": " << (info.isVideo != 0 ? "true" : "false")
            << ", \"frameCount\": " << info.frameCount
            << ", \"framesPerSecond\": " << JsonNumber(info.framesPerSecond)
            << ", \"format\": " << batch::JsonQuote(format) << ", \"fileSize\": " << fileSize
            << ", \"orientation\": " << meta.orientation << ", \"profile\": "
            << (meta.profileDescription ? batch::JsonQuote(*meta.profileDescription) : "null")
            << ", \"dateTaken\": "
            << (meta.dateTaken ? batch::JsonQuote(metadata::IsoText(*meta.dateTaken)) : "null")
            << "}";
    } else {
      std::cout << named << ": " << info.width << " x " << info.height;
      if (info.isVideo != 0) {
        std::cout << ", video, " << info.frameCount << " frames at " << info.framesPerSecond
                  << " frames per second";
      } else {
        std::cout << ", " << info.bitsPerPixel << " bits per pixel";
        // An animation or a picture sequence: the first frame is the picture.
        if (info.frameCount > 1) std::cout << ", " << info.frameCount << " frames";
      }
      if (!format.empty()) std::cout << ", " << format;
      if (meta.dateTaken) std::cout << ", taken " << metadata::IsoText(*meta.dateTaken);
      std::cout << '\n';
    }
    first = false;
  }
  // With no entries the output is "[]"; otherwise each entry sits on its own line inside the
  // brackets.
  if (json) std::cout << "[" << array.str() << (first ? "]\n" : "\n]\n");
  return exitStatus;
}

const CommandRegistration registration({"info", kUsage, "show each file's size, depth and frames",
                                        &Run});

}  // namespace
}  // namespace velmora::cli

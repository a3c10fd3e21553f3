// info [--json] FILE...: what the reader modules report about each file.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/cli/command.h"
#include "app/cli/library_reasons.h"
#include "app/cli/picture_io.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

int Run(const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (const OptionResult read = ParseReadOption(args, i, error); read != OptionResult::kNotMine) {
      if (read == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (arg == "--json")
      json = true;
    else if (arg.size() > 1 && arg.front() == '-' && arg != "--")
      return UsageError("unknown option " + arg);
    else
      files.push_back(arg);
  }
  if (files.empty()) return UsageError("info needs at least one file");
  app::StartUp();

  int exitStatus = 0;
  bool first = true;
  // The JSON array is printed whole at the end, so errors on standard error never
  // split it.
  std::ostringstream array;
  for (const auto& file : files) {
    ImageInfo info{};
    if (host::FindModuleForFile(file) == nullptr) {
      PrintError(file + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    int32_t status = 0;
    {
      LibraryReasons reasons(file);
      status = host::GetImageInfo(file, &info);
    }
    if (status != 0) {
      PrintError(file + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    if (json) {
      array << (first ? "\n  " : ",\n  ") << "{\"path\": " << JsonString(file)
            << ", \"width\": " << info.width << ", \"height\": " << info.height
            << ", \"bitsPerPixel\": " << info.bitsPerPixel
            << ", \"isVideo\": " << (info.isVideo != 0 ? "true" : "false")
            << ", \"frameCount\": " << info.frameCount
            << ", \"framesPerSecond\": " << JsonNumber(info.framesPerSecond) << "}";
    } else {
      std::cout << file << ": " << info.width << " x " << info.height;
      if (info.isVideo != 0) {
        std::cout << ", video, " << info.frameCount << " frames at " << info.framesPerSecond
                  << " frames per second";
      } else {
        std::cout << ", " << info.bitsPerPixel << " bits per pixel";
      }
      std::cout << '\n';
    }
    first = false;
  }
  if (json) std::cout << "[" << array.str() << (first ? "]\n" : "\n]\n");
  return exitStatus;
}

const CommandRegistration registration({"info", "info [--json] [--icon-entry N] FILE...",
                                        "show each file's size, depth and frames", &Run});

}  // namespace
}  // namespace velmora::cli

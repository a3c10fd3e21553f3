// info [--json] FILE...: what the reader modules report about each file.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/cli/command.h"
#include "app/cli/library_reasons.h"
#include "app/cli/option_table.h"
#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

// Length of the well-formed UTF-8 sequence starting at text[at], or 0 when the bytes
// there are none (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the allowed range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  }
  return length;
}

// File names are bytes; JSON text is Unicode. Well-formed UTF-8 passes as it is, and a
// byte that is not part of it is written as the character of the same number (so a
// Latin-1 name reads as the user meant it) instead of making the whole output invalid.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, at);
      if (length != 0) {
        out.append(text, at, length);
        at += length;
        continue;
      }
    }
    ++at;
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
        if (c < 0x20 || c >= 0x7f) {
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
      if (const std::string refused = RefuseSpecialInput(named); !refused.empty()) {
        PrintError(refused);
        exitStatus = 1;
        continue;
      }
    }
    if (host::FindModuleForFile(file) == nullptr) {
      PrintError(named + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    int32_t status = 0;
    {
      LibraryReasons reasons(named);
      status = host::GetImageInfo(file, &info);
    }
    if (status != 0) {
      PrintError(named + ": cannot read the file: " + DescribeUnreadable(file));
      exitStatus = 1;
      continue;
    }
    if (json) {
      array << (first ? "\n  " : ",\n  ") << "{\"path\": " << JsonString(named)
            << ", \"width\": " << info.width << ", \"height\": " << info.height
            << ", \"bitsPerPixel\": " << info.bitsPerPixel
            << ", \"isVideo\": " << (info.isVideo != 0 ? "true" : "false")
            << ", \"frameCount\": " << info.frameCount
            << ", \"framesPerSecond\": " << JsonNumber(info.framesPerSecond) << "}";
    } else {
      std::cout << named << ": " << info.width << " x " << info.height;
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

const CommandRegistration registration({"info", kUsage, "show each file's size, depth and frames",
                                        &Run});

}  // namespace
}  // namespace velmora::cli

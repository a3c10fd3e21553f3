// The one table of options of the commands that make pictures (render, thumbnail,
// convert; batch takes the render options), and the reading of a command line against
// it: "--name value" and "--name=value", "-o FILE", "--" ending the options, "-" as a
// file (standard input or output). Help texts, defaults included, come from the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::job {

// Which commands take an option.
enum CommandMask : uint32_t {
  kForInfo = 1,
  kForConvert = 2,
  kForThumbnail = 4,
  kForRender = 8,
  kForBatch = 16,
  kForSheet = 32,
  kForWriting = kForConvert | kForThumbnail | kForRender | kForBatch,
  kForRenderJobs = kForRender | kForBatch,
};

enum class ValueKind {
  kNone,      // a switch
  kRequired,  // --name VALUE or --name=VALUE
  kOptional,  // --name or --name=VALUE (never the next argument)
};

struct OptionSpec {
  const char* name;       // "--size"
  const char* shortName;  // "-o", or null
  ValueKind value;
  const char* valueName;  // "WxH"
  const char* help;
  const char* defaultText;  // shown as "(default ...)", or null
  uint32_t commands;
  const char* group;  // heading in the help
};

// Every option of every picture-making command.
const std::vector<OptionSpec>& OptionTable();

// A command line read against the table. Options come out in order in the plain form
// the value parsers know: "--name" then its value as the next entry (an optional value
// stays "--name=VALUE"); short names become long ones.
struct CommandLine {
  std::vector<std::string> options;
  std::vector<std::string> files;  // everything that is not an option, "-" included
  bool help = false;               // -h or --help before "--"
};

// False with `error` set for an option the command does not take, a missing value or
// a value given to a switch.
bool ReadCommandLine(const std::vector<std::string>& args, uint32_t command, CommandLine& line,
                     std::string& error);

// The options of `command` grouped under their headings, with defaults.
std::string OptionsHelp(uint32_t command);

}  // namespace velmora::job

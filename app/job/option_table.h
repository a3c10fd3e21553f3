// The one table of options of the commands that make pictures (render, thumbnail,
// convert; batch takes the render options), and the reading of a command line against
// it: "--name value" and "--name=value", "-o FILE", "--" ending the options, "-" as a
// file (standard input or output). Help texts, defaults included, come from the table,
// and so do the parsing of each value, its application to the job settings and its key
// in a job file. The rows live by group in the *_rows.cpp files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/job/job_file.h"

namespace velmora::app {
struct SheetSettings;
}
namespace velmora::imaging::watermark {
struct WatermarkSettings;
}

namespace velmora::job {

struct RenderOptions;
struct FormatOptions;
struct BatchArguments;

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

// Where a row's parsed value goes.
enum class Target {
  kNone,       // the command reads it itself (--json, --job, convert's --background ...)
  kRender,     // RenderOptions
  kFormat,     // FormatOptions: the writers' settings
  kWatermark,  // the watermark record
  kReading,    // how pictures are read (--icon-entry)
  kSheet,      // the contact sheet's settings
  kBatch,      // BatchArguments
};

// The records a parse may fill; a row whose record is missing is not looked at.
struct ParseTargets {
  RenderOptions* render = nullptr;
  FormatOptions* format = nullptr;
  imaging::watermark::WatermarkSettings* watermark = nullptr;
  app::SheetSettings* sheet = nullptr;
  BatchArguments* batch = nullptr;
  bool reading = false;
  bool Has(Target target) const;
};

// One option: what the help says of it, and what it does. A row with a setting of the
// job parses its value into the parsed options, applies it to the job settings
// (ApplyJobSettings runs every row's `apply`) and writes it from them to a job file
// (JobFromSettings runs every row's `write`); option_rows.h has the helpers that derive
// all three from the value's type and the two fields.
struct OptionSpec {
  OptionSpec(const char* name, const char* shortName, ValueKind value, const char* valueName,
             const char* help, const char* defaultText, uint32_t commands, const char* group)
      : name(name),
        shortName(shortName),
        value(value),
        valueName(valueName),
        help(help),
        defaultText(defaultText),
        commands(commands),
        group(group) {}

  const char* name;       // "--size"
  const char* shortName;  // "-o", or null
  ValueKind value;
  const char* valueName;  // "WxH"
  const char* help;
  const char* defaultText;  // shown as "(default ...)", or null
  uint32_t commands;
  const char* group;  // heading in the help

  Target target = Target::kNone;
  // Takes the value (null for a switch or an optional value not given) into its target;
  // the error text, or empty.
  std::function<std::string(const std::string* value, const ParseTargets& targets)> parse;
  // Lays the parsed value onto the job settings.
  std::function<void(const RenderOptions& options)> apply;
  // The job file's value of the setting as it is, or nothing to leave the key out.
  std::function<std::optional<JobValue>()> write;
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

enum class OptionResult { kConsumed, kNotMine, kError };

// Parses the option at args[index] (in the plain form ReadCommandLine gives, or
// "--name=VALUE") with the row of that name whose target is in `targets`. On kConsumed,
// index points at the last argument used; on kError, `error` says why.
OptionResult ParseOption(const std::vector<std::string>& args, size_t& index,
                         const ParseTargets& targets, std::string& error);

}  // namespace velmora::job

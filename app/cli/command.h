// Subcommands of velmora-cli. Each lives in its own file and registers itself with a
// static CommandRegistration; main() dispatches on the first argument.
#pragma once

#include <string>
#include <vector>

namespace velmora::job {}

namespace velmora::cli {

// The commands read their options through app/job's rows and parsers.
using namespace velmora::job;

struct Command {
  const char* name;
  const char* usage;    // e.g. "info [--json] FILE..."
  const char* summary;  // one line for --help
  // Receives the arguments after the command name; returns the exit status.
  int (*run)(const std::vector<std::string>& args);
};

class CommandRegistration {
 public:
  explicit CommandRegistration(const Command& command);
};

// Every registered command, sorted by name.
std::vector<Command> AllCommands();

// Prints "velmora-cli: <message>" to standard error; returns the usage exit status (2).
int UsageError(const std::string& message);
// Prints "velmora-cli: <message>" to standard error.
void PrintError(const std::string& message);

}  // namespace velmora::cli

/*
 * Keeps the subcommands that register themselves through static CommandRegistration objects, hands
 * out a name-sorted copy of them, and prints errors with the program's prefix.
 */
#include "app/cli/command.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace velmora::cli {
namespace {

// A function-local static is created on first use, so it exists before any registration object in
// another file adds to it, whatever order static initialisation runs in.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().push_back(command); }

std::vector<Command> AllCommands() {
  std::vector<Command> commands = Registry();
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  return commands;
}

void PrintError(const std::string& message) { std::cerr << "velmora-cli: " << message << '\n'; }

int UsageError(const std::string& message) {
  PrintError(message);
  std::cerr << "Try 'velmora-cli --help' for more information.\n";
  return 2;
}

}  // namespace velmora::cli

// velmora-cli: the headless twin of the desktop program. Same host, same plug-ins,
// same render pipeline; every feature is a subcommand (see command.h).
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/cli/command.h"
#include "app/fatal_exit.h"
#include "app/reduced_source_cache.h"
#include "app/version.h"

namespace {

void PrintHelp() {
  std::cout << "Usage: velmora-cli COMMAND [OPTIONS] [ARGS]\n"
               "Resize pictures, make thumbnails and inspect files without a window.\n\n"
               "Commands:\n";
  for (const auto& command : velmora::cli::AllCommands()) {
    std::cout << "  " << command.usage << "\n      " << command.summary << '\n';
  }
  std::cout << "\nOptions:\n"
               "  -h, --help     show this help and exit\n"
               "  -V, --version  show the version and exit\n\n"
               "Exit status: 0 on success, 1 when a command fails, 2 on a usage error.\n";
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    return velmora::cli::UsageError("missing command");
  }
  const std::string& first = args.front();
  if (first == "-h" || first == "--help" || first == "help") {
    PrintHelp();
    return 0;
  }
  if (first == "-V" || first == "--version") {
    std::cout << "velmora-cli " << velmora::kVersionText << '\n';
    return 0;
  }
  for (const auto& command : velmora::cli::AllCommands()) {
    if (first != command.name) continue;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Commands with options answer --help themselves, from the option table; the
    // others with their usage line.
    static const std::set<std::string> kOwnHelp = {"convert", "thumbnail", "sheet",
                                                   "render",  "info",      "batch"};
    if (kOwnHelp.count(first) == 0) {
      for (const std::string& arg : rest) {
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") {
          std::cout << "Usage: velmora-cli " << command.usage << '\n' << command.summary << '\n';
          return 0;
        }
      }
    }
    return command.run(rest);
  }
  return velmora::cli::UsageError("unknown command '" + first + "'");
}

// What a command printed may still sit in a buffer; a full disk or a closed pipe shows
// only now, and a result that never arrived is a failure.
int FinishStandardOutput(int status) {
  std::cout.flush();
  const bool failed = std::cout.fail() || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!failed) return status;
  velmora::cli::PrintError("cannot write to standard output");
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  // Scripts must be able to tell a fatal start-up error from success.
  velmora::app::SetFatalExitStatus(1);
  // Every command renders each picture once: no copy kept for a render that never comes.
  velmora::app::SetKeepingReducedSources(false);
  velmora::app::SetFatalExitNote(
      "velmora-cli: register the installation folder (the one holding rasterkit.dmg and "
      "System/) with: velmora-cli register DIR");
  return FinishStandardOutput(Run(std::vector<std::string>(argv + 1, argv + argc)));
}

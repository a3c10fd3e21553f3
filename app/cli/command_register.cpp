// register DIR: records DIR as the installation folder of this user, as an installer
// would.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <iostream>

#include "app/cli/command.h"
#include "app/registry.h"
#include "app/version.h"

namespace velmora::cli {
namespace {

// Resolves the one argument with realpath, so the stored InstallPath is absolute with links
// followed; "." becomes the working folder's full path. A path that cannot be resolved, or names
// something other than a folder, exits 1 before anything is written.
int Run(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("register takes exactly one folder");
  char resolved[PATH_MAX];
  struct stat status {};
  if (realpath(args[0].c_str(), resolved) == nullptr || stat(resolved, &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    PrintError(args[0] + ": not a folder");
    return 1;
  }
  std::string error;
  // The path is written together with the program's major and minor version.
  if (!app::WriteRegistryValues({{"InstallPath", resolved},
                                 {"Major", std::to_string(kVersionMajor)},
                                 {"Minor", std::to_string(kVersionMinor)}},
                                &error)) {
    PrintError(error);
    return 1;
  }
  std::cout << "registered " << resolved << " in " << app::RegistryFilePath() << '\n';
  return 0;
}

const CommandRegistration registration({"register", "register DIR",
                                        "record DIR as this user's installation folder", &Run});

}  // namespace
}  // namespace velmora::cli

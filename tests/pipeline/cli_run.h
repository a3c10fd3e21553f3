// Runs the staged velmora-cli through the shell, as a user would, and collects what it
// prints.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::testing {

struct CliRun {
  int status;
  std::string output;  // standard output, with standard error unless kept apart
  std::string errors;  // standard error when kept apart
};

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// `velmora-cli ARGUMENTS` (quoted for the shell). With `separateErrors`, standard error
// goes to `errors` and `output` holds standard output alone.
inline CliRun RunCli(const std::string& arguments, bool separateErrors = false) {
  const std::filesystem::path errorFile =
      std::filesystem::temp_directory_path() / ("velmora-cli-errors-" + std::to_string(getpid()));
  const std::string command = "'" VELMORA_STAGE_DIR "/velmora-cli' " + arguments +
                              (separateErrors ? " 2>" + Quoted(errorFile) : " 2>&1");
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, ""};
  if (separateErrors) {
    std::ostringstream errors;
    errors << std::ifstream(errorFile).rdbuf();
    run.errors = errors.str();
    std::filesystem::remove(errorFile);
  }
  return run;
}

}  // namespace velmora::testing

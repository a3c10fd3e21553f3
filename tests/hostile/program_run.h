// Runs the staged velmora-cli without a shell, with chosen standard streams and
// environment, and reports how it ended and the most memory it held.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::testing {

struct ProgramRun {
  int status = -1;  // exit status; -1 when a signal ended it
  int signal = 0;
  long peakKiB = 0;
  std::string output;
  std::string errors;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct RunSettings {
  std::string standardOutput;            // a file to write to; empty: captured
  std::vector<std::string> environment;  // NAME=VALUE added to the inherited ones
};

inline std::string Slurp(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const RunSettings& settings = {}) {
  const auto folder = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(getpid());
  const auto outFile = folder / ("velmora-hostile-out-" + tag);
  const auto errFile = folder / ("velmora-hostile-err-" + tag);
  const std::string program = VELMORA_STAGE_DIR "/velmora-cli";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const std::string out =
        settings.standardOutput.empty() ? outFile.string() : settings.standardOutput;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int inFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || inFd < 0) _exit(126);
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    for (const std::string& e : settings.environment) putenv(const_cast<char*>(e.c_str()));
    // A guard only: a reader that tries to take gigabytes fails here rather than
    // taking the test machine with it. The figures checked are the peak below.
    if (!kSanitized) {
      const rlimit limit{rlim_t{4} << 30, rlim_t{4} << 30};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.peakKiB = usage.ru_maxrss;
  if (settings.standardOutput.empty()) run.output = Slurp(outFile);
  run.errors = Slurp(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

}  // namespace velmora::testing

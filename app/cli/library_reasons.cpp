/*
 * Catches what libraries print to standard output during a scope, and repeats each new line on
 * standard error under the file's name. The constructor points stdout at an anonymous memory file.
 * Finish, run by the destructor or earlier, restores stdout, reads the capture back and reports
 * it. If capture cannot start, nothing is redirected and Finish returns empty.
 */
#include "app/cli/library_reasons.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

namespace velmora::cli {

LibraryReasons::LibraryReasons(std::string file) : file_(std::move(file)) {
  // Both buffers are flushed first, so output printed earlier is not caught.
  std::cout.flush();
  std::fflush(stdout);
  capture_ = memfd_create("velmora-library-reasons", MFD_CLOEXEC);
  if (capture_ < 0) return;
  saved_ = dup(STDOUT_FILENO);
  if (saved_ < 0 || dup2(capture_, STDOUT_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(capture_);
    saved_ = capture_ = -1;
  }
}

LibraryReasons::~LibraryReasons() { Finish(); }

std::string LibraryReasons::Finish() {
  if (capture_ < 0) return {};
  // C-level output still in the buffer is flushed into the capture before stdout is restored.
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  std::string caught;
  if (lseek(capture_, 0, SEEK_SET) == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(capture_, buffer, sizeof buffer)) > 0;) caught.append(buffer, n);
  }
  close(capture_);
  saved_ = capture_ = -1;

  std::istringstream lines(caught);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // A file read twice (its size, then its pixels) fails twice for the same reason.
    static std::set<std::pair<std::string, std::string>> reported;
    // The set is static and is shared by every instance, so a line for a file is reported once per
    // run.
    if (!line.empty() && reported.emplace(file_, line).second) {
      std::cerr << "velmora-cli: " << file_ << ": " << line << '\n';
    }
  }
  return caught;
}

}  // namespace velmora::cli

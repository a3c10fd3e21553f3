/*
 * Redirects file descriptor 1 into an anonymous memory file while a library works, then restores
 * it, reads back what was printed and writes each new reason line to standard error. A
 * process-wide, mutex-guarded record keeps, for each file, the lines already told and the latest
 * line, which ReportedReason returns.
 */
#include "app/library_reasons.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

namespace velmora::app {

LibraryReasons::LibraryReasons(std::string file) : file_(std::move(file)) {
  // Both the stream buffer and the C stdio buffer are flushed so earlier output reaches the real
  // standard output, not the capture.
  std::cout.flush();
  std::fflush(stdout);
  capture_ = memfd_create("velmora-library-reasons", MFD_CLOEXEC);
  if (capture_ < 0) return;
  saved_ = dup(STDOUT_FILENO);
  // On any failure both descriptors go back to -1, which makes Stop return empty, so nothing is
  // captured.
  if (saved_ < 0 || dup2(capture_, STDOUT_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(capture_);
    saved_ = capture_ = -1;
  }
}

LibraryReasons::~LibraryReasons() { Finish(); }

namespace {

std::mutex reasons_mutex;
std::set<std::pair<std::string, std::string>> reported;  // (file, line) already told
std::map<std::string, std::string> last_reason;          // file -> its latest reason

// The caught text's lines, trimmed, that were not reported for `file` before; each is
// remembered.
std::vector<std::string> NewLines(const std::string& file, const std::string& caught) {
  std::vector<std::string> fresh;
  std::istringstream lines(caught);
  std::lock_guard lock(reasons_mutex);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    // For example, caught text "bad\r\n\nbad\n" yields one fresh line, bad, which is also the
    // file's latest reason.
    last_reason[file] = line;
    // A file read twice (its size, then its pixels) fails twice for the same reason.
    if (reported.emplace(file, line).second) fresh.push_back(line);
  }
  return fresh;
}

}  // namespace

std::string LibraryReasons::Stop() {
  if (capture_ < 0) return {};
  // Flushing first moves the library's buffered prints into the capture before descriptor 1 is
  // restored.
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
  return caught;
}

std::string LibraryReasons::Finish() {
  const std::string caught = Stop();
  for (const std::string& line : NewLines(file_, caught))
    std::cerr << "velmora-cli: " << file_ << ": " << line << '\n';
  return caught;
}

std::string ReportedReason(const std::string& file) {
  std::lock_guard lock(reasons_mutex);
  const auto found = last_reason.find(file);
  return found == last_reason.end() ? std::string() : found->second;
}

}  // namespace velmora::app

#include "app/fatal_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "app/message_box.h"

namespace velmora::app {
namespace {
std::atomic<int> fatal_status{0};
std::string& Note() {
  static std::string note;
  return note;
}
}  // namespace

void SetFatalExitStatus(int status) { fatal_status = status; }

void SetFatalExitNote(const std::string& note) { Note() = note; }

void EndProcessWithError(const std::string& text) {
  ShowMessageBox(kApplicationName, text, MessageIcon::kError);
  if (!Note().empty()) std::fprintf(stderr, "%s\n", Note().c_str());
  std::fflush(nullptr);
  std::_Exit(fatal_status.load());
}

}  // namespace velmora::app

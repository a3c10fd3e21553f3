#include "app/fatal_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "app/message_box.h"

namespace velmora::app {
namespace {
std::atomic<int> fatal_status{0};
}

void SetFatalExitStatus(int status) { fatal_status = status; }

void EndProcessWithError(const std::string& text) {
  ShowMessageBox(kApplicationName, text, MessageIcon::kError);
  std::fflush(nullptr);
  std::_Exit(fatal_status.load());
}

}  // namespace velmora::app

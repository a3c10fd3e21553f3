/*
 * Sends message boxes to the hook installed by SetMessageBoxHook, or else writes "caption: text"
 * to standard error.
 */
#include "host/message_box.h"

#include <iostream>
#include <mutex>

namespace velmora {
namespace {

std::mutex hook_mutex;
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(hook_mutex);
  Hook() = std::move(hook);
}

// The hook is copied under the mutex and called outside it, so a hook may itself replace the hook.
void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = Hook();
  }
  if (hook) {
    hook(caption, text, icon);
    return;
  }
  std::cerr << caption << ": " << text << std::endl;
}

}  // namespace velmora

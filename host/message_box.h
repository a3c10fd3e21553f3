// Messages the program shows the user (a platform facility, so it lives with the host,
// which reports libraries that fail to load). The desktop program installs a hook that opens
// a message box; without one (velmora-cli) the text goes to standard error as
// "caption: text".
#pragma once

#include <functional>
#include <string>

namespace velmora {

enum class MessageIcon { kNone, kInformation, kWarning, kError };

using MessageBoxHook =
    std::function<void(const std::string& caption, const std::string& text, MessageIcon icon)>;

void SetMessageBoxHook(MessageBoxHook hook);
void ShowMessageBox(const std::string& caption, const std::string& text,
                    MessageIcon icon = MessageIcon::kNone);

// The application's name, used as the title of start-up messages.
inline constexpr const char* kApplicationName = "Velmora Free";

}  // namespace velmora

// Fatal start-up errors: a message with the error icon, then the process ends at once,
// with no clean-up. The desktop program ends with status 0 as it always has;
// velmora-cli sets a non-zero status so that scripts can tell.
#pragma once

#include <string>

namespace velmora::app {

void SetFatalExitStatus(int status);

// A line printed on standard error after the message (velmora-cli tells how to
// register an installation folder); none by default.
void SetFatalExitNote(const std::string& note);

[[noreturn]] void EndProcessWithError(const std::string& text);

}  // namespace velmora::app

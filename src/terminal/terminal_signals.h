#pragma once
// Signals of the terminal console. Handlers only note the signal and wake
// the input poll through a pipe; the console acts on them between polls.
// A crash restores the terminal from within the handler before dying.
#include <string>

namespace knoopspel {

namespace terminal_signals {

enum class Pending { None, Interrupt, Suspend, Resize };

// Saves the terminal settings and installs the handlers.
void Install();
// What a crash writes to the terminal after putting the settings back
// (attributes off, cursor shown, main screen back).
void SetCrashRestore(const std::string& sequence);
void Uninstall();
// The read end of the wake-up pipe, for poll().
int WakeDescriptor();
// Takes the next noted signal (drains the pipe); Interrupt sets `signal`.
Pending Take(int& signal);
// Puts back the terminal settings saved by Install.
void RestoreSettings();
// Stops the process as Ctrl+Z would; returns when it is continued.
void StopProcess();

}  // namespace terminal_signals
}  // namespace knoopspel

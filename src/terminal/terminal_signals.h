#pragma once
// Signals of the terminal console. Handlers only note the signal and wake
// the input poll through a pipe; the console acts on them between polls.
// A crash restores the terminal from within the handler before dying.
// Every signal whose default action ends the process is caught, except those
// the program was started with ignored, which stay ignored.
#include <string>

namespace knoopspel {

namespace terminal_signals {

// Continue: the process was stopped and goes on; whoever had the terminal
// meanwhile may have changed its settings and drawn on it.
enum class Pending { None, Interrupt, Suspend, Continue, Resize };

// Saves the terminal settings and the signals' previous actions, and installs
// the handlers on an alternate stack. False when the wake-up pipe cannot be
// made (nothing is changed then).
bool Install();
// Puts back every previous action and the previous signal stack.
void Uninstall();
// What a crash writes to `descriptor` after putting the settings back
// (attributes off, cursor shown, main screen back). `descriptor` must not
// block.
void SetCrashRestore(int descriptor, const std::string& sequence);
// The read end of the wake-up pipe, for poll().
int WakeDescriptor();
// Empties the wake-up pipe; what was noted stays noted.
void DrainWake();
// The ending signal noted, or 0.
int EndingSignal();
// Takes the next noted signal (drains the pipe); Interrupt sets `signal`.
Pending Take(int& signal);
// Puts back the terminal settings saved by Install.
void RestoreSettings();
// Stops the process as Ctrl+Z would; returns when it is continued. That
// continuation is the caller's to handle: Take does not report it.
void StopProcess();

}  // namespace terminal_signals
}  // namespace knoopspel

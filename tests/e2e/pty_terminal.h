#pragma once
// A terminal of our own for running the real program: a pseudo-terminal
// whose output is read through libvterm, so that tests and measurements see
// the screen as a terminal would show it, cell by cell. It needs no terminal
// of the caller's.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace knoopspel::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct TerminalColour {
  bool isDefault = true;  // the terminal's own foreground or background
  int index = -1;         // the palette entry, when the program chose one by number
  int red = 0, green = 0, blue = 0;
};

struct ScreenCell {
  std::string text;  // UTF-8; " " for an empty cell
  TerminalColour foreground, background;
  bool bold = false, blink = false, reverse = false;
};

// How to start the program. The child gets a small, fixed environment
// (PATH, HOME, sanitizer options, terminfo paths from ours) plus `environment`.
struct Launch {
  std::string binary;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  std::map<std::string, std::string> environment = {
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  bool stdinIsTerminal = true;      // false: standard input is /dev/null
  bool captureStderr = false;       // true: standard error goes to StderrText()
  std::vector<int> blockedSignals;  // blocked in the program from its start
  std::vector<int> ignoredSignals;  // ignored from its start, as nohup does
};

// Describes a wait status for messages: "exited with 0", "killed by signal 15".
std::string DescribeStatus(int waitStatus);

// What differs between two terminal settings (the flags and the control
// characters), or "" when nothing does.
std::string SettingsDifference(const termios& before, const termios& after);

class PtyTerminal {
 public:
  explicit PtyTerminal(const Launch& launch);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point StartedAt() const { return startedAt_; }

  // Keyboard: the bytes as the terminal would send them.
  void Send(std::string_view bytes);
  void Resize(int rows, int columns);
  void Signal(int signalNumber);
  // Whether the program is stopped (by SIGSTOP, say).
  bool Stopped() const;
  // What another program on the same terminal does: writes on its screen,
  // changes its settings (as a shell does when its job stops).
  void WriteAsAnotherProgram(std::string_view bytes);
  void SetSettings(const termios& settings);

  // Reads what the program writes, waiting at most `timeout` for the first
  // bytes. True when anything arrived.
  bool Pump(milliseconds timeout);
  // Pumps until `condition` holds; false if it still does not after `timeout`
  // or once the program has ended with the condition unmet.
  bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout);
  // Pumps until the program has written nothing for `quiet`.
  bool WaitForQuiet(milliseconds quiet, milliseconds timeout);
  // Pumps until the program ends; its wait status, or nothing after `timeout`.
  std::optional<int> WaitForExit(milliseconds timeout);
  // Waits for the end without reading anything the program writes, as a
  // terminal that stopped reading would.
  std::optional<int> WaitForExitUnread(milliseconds timeout);
  // The terminal goes away: the program's side hangs up.
  void Hangup();
  bool Running();

  // The screen, rows and columns from 1.
  std::string Text(int row, int column, int length) const;
  std::string RowText(int row) const;
  std::string ScreenText() const;  // all rows, for failure messages
  ScreenCell Cell(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return alternateScreen_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  std::size_t BytesReceived() const { return bytesReceived_; }
  Clock::time_point FirstOutputAt() const { return firstOutputAt_; }
  Clock::time_point LastOutputAt() const { return lastOutputAt_; }
  int Bells() const { return bells_; }
  const std::string& StderrText() const { return stderrText_; }

  // The terminal's settings when the program was started, and now.
  const termios& SettingsAtStart() const { return settingsAtStart_; }
  termios Settings() const;

 private:
  struct Callbacks;
  friend struct Callbacks;
  void StartChild(const Launch& launch);
  bool ReadAvailable(int timeoutMs);
  void Reap(int options);

  int master_ = -1;
  int slave_ = -1;  // kept open so that output stays readable after the exit
  int stderrPipe_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
  std::size_t bytesReceived_ = 0;
  std::string stderrText_;
  Clock::time_point startedAt_{};
  Clock::time_point firstOutputAt_{};
  Clock::time_point lastOutputAt_{};
  termios settingsAtStart_{};
};

}  // namespace knoopspel::e2e

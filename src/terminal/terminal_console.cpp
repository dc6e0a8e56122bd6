// The only file that speaks terminfo.
#define NCURSES_NOMACROS 1
#include "terminal/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "console/system_clock.h"
#include "terminal/terminal_signals.h"

namespace knoopspel {

namespace {

constexpr const char* TooSmallMessage = "Venster te klein: minstens 80 x 25";
// A poll reads at most this much before it looks at the keys; what is left
// waits for the next poll and counts as no pause.
constexpr std::size_t MostReadAtOnce = std::size_t{64} * 1024;
// How long the last writes may wait for a terminal that does not read.
constexpr double ExitWriteSeconds = 0.5;

// A value from outside for a message: a short, printable prefix of it.
std::string Quoted(const char* value) {
  constexpr std::size_t longest = 40;
  std::string text;
  for (const char* c = value ? value : ""; *c != '\0' && text.size() < longest; ++c)
    text += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
  if (value && std::strlen(value) > longest) text += "...";
  return "'" + text + "'";
}

// The cursor addressing of xterm, the Linux console, screen and tmux.
constexpr std::string_view AnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";

// A capability's bytes without its padding ("$<5>", "$<2*/>"): delays that
// only old serial terminals needed, sent by tputs as runs of NUL bytes.
std::string Expanded(const char* capability) {
  std::string bytes;
  if (capability == nullptr) return bytes;
  if (std::strchr(capability, '$') == nullptr) return capability;
  for (const char* c = capability; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = std::strchr(c, '>');
      if (end != nullptr) {
        c = end;
        continue;
      }
    }
    bytes += *c;
  }
  return bytes;
}

const char* RawCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return nullptr;
  return value;
}

std::string Capability(const char* name) { return Expanded(RawCapability(name)); }

bool Flag(const char* name) { return tigetflag(name) > 0; }

bool NoColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The terminal again, as a descriptor of our own that never blocks, so that
// a terminal that stops reading cannot hold the program up (standard output
// itself is shared with the shell and must stay as it is). Opened through
// /proc, which needs no search for the terminal's name; by that name where
// there is no /proc.
int OpenOutput() {
  constexpr int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  int descriptor = open("/proc/self/fd/1", flags);
  if (descriptor < 0)
    if (const char* name = ttyname(STDOUT_FILENO)) descriptor = open(name, flags);
  return descriptor >= 0 ? descriptor : fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

termios RawSettings(termios settings) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

std::string CursorAddress(const std::string& cup, int row, int column) {
  if (cup == AnsiCursorAddress && row >= 0 && column >= 0)
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  const char* formatted = tiparm(cup.c_str(), row, column);
  return formatted != nullptr ? formatted : "";
}

TerminalConsole::TerminalConsole(const TerminalOptions& options, const SpeakerOpener& openSpeaker)
    : input_(TimingFromEnvironment()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalUnavailable("standard input and output must be a terminal");
  utf8_ = LocaleIsUtf8();

  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK)
    throw TerminalUnavailable("unknown terminal type %s (set TERM to your terminal, for example xterm-256color)",
                              Quoted(std::getenv("TERM")));
  description_.emplace([] { del_curterm(cur_term); });
  const char* cup = RawCapability("cup");
  if (cup == nullptr) throw TerminalUnavailable("the terminal cannot position the cursor");

  TerminalCapabilities caps;
  caps.moveTo = [cup = std::string(cup)](int row, int column) {
    return Expanded(CursorAddress(cup, row, column).c_str());
  };
  caps.resetAttributes = Capability("sgr0");
  caps.bold = Capability("bold");
  caps.blink = Capability("blink");
  caps.reverse = Capability("rev");
  caps.hideCursor = Capability("civis");
  caps.showCursor = Capability("cnorm");
  caps.clear = Capability("clear");
  caps.eraseUsesBackground = Flag("bce");
  caps.lastColumnWraps = Flag("am") && !Flag("xenl");
  const char* setaf = RawCapability("setaf");
  const char* setab = RawCapability("setab");
  const int colours = tigetnum("colors");
  if (!options.forceMonochrome && !NoColorRequested() && setaf && setab && colours >= 8) {
    support_ = colours >= 16 ? ColourSupport::Sixteen : ColourSupport::Eight;
    for (int c = 0; c < 16; ++c) caps.foreground[c] = Expanded(tiparm(setaf, c));
    for (int c = 0; c < 8; ++c) caps.background[c] = Expanded(tiparm(setab, c));
  }
  enterScreen_ = Capability("smcup");
  leaveScreen_ = Capability("rmcup");

  output_ = OpenOutput();
  if (output_ < 0) throw TerminalUnavailable("the terminal cannot be written to");
  outputClosed_.emplace([this] {
    close(output_);
    output_ = -1;
  });

  if (!terminal_signals::Install()) throw TerminalUnavailable("the signal handlers could not be set up");
  signalsRestored_.emplace([] { terminal_signals::Uninstall(); });

  OpenSpeaker(openSpeaker);

  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) throw TerminalUnavailable("the terminal's settings cannot be read");
  const termios raw = RawSettings(settings);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) throw TerminalUnavailable("the terminal cannot be set up");
  settingsRestored_.emplace([] { terminal_signals::RestoreSettings(); });

  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  } else {
    terminalRows_ = std::max(tigetnum("lines"), 1);
    terminalColumns_ = std::max(tigetnum("cols"), 1);
  }
  crashRestore_ = (leaveScreen_.empty() ? caps.moveTo(terminalRows_ - 1, 0) : "") + caps.resetAttributes +
                  caps.showCursor + leaveScreen_;
  painter_.emplace(std::move(caps), support_, utf8_);
  screenLeft_.emplace([this] { LeaveScreen(leaveScreen_.empty() && ScreenIsBlank()); });
  EnterScreen();
}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::EnterScreen() {
  terminal_signals::SetCrashRestore(output_, crashRestore_);
  painter_->Forget();
  shownVersion_ = ~std::uint64_t{0};
  tooSmallShown_ = false;
  Write(enterScreen_);
}

void TerminalConsole::LeaveScreen(bool clearScreen) {
  terminal_signals::SetCrashRestore(-1, "");
  WriteAtExit(painter_->Farewell(clearScreen, terminalRows_) + leaveScreen_);
}

bool TerminalConsole::ScreenIsBlank() const {
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column)
      if (screen_.At(row, column) != Cell{}) return false;
  return true;
}

void TerminalConsole::Write(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t written = write(output_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) throw ProgramInterrupted(SIGHUP);
    pollfd watched[2] = {{output_, POLLOUT, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) throw ProgramInterrupted(SIGHUP);
    if (const int signalNumber = terminal_signals::EndingSignal()) throw ProgramInterrupted(signalNumber);
    if (watched[1].revents) terminal_signals::DrainWake();  // a resize or a stop: seen at the next poll
    if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) throw ProgramInterrupted(SIGHUP);
  }
}

void TerminalConsole::WriteAtExit(const std::string& bytes) {
  if (output_ < 0) return;
  std::string_view rest = bytes;
  bool flushed = false;
  double deadline = MonotonicSeconds() + ExitWriteSeconds;
  while (!rest.empty()) {
    const ssize_t written = write(output_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd watched{output_, POLLOUT, 0};
    if (poll(&watched, 1, MillisecondsUntil(deadline)) == 0) {
      if (flushed) return;
      // The terminal stopped reading: what it never took is dropped, so
      // that the restoring bytes find room.
      tcflush(output_, TCOFLUSH);
      flushed = true;
      deadline = MonotonicSeconds() + ExitWriteSeconds;
    }
  }
}

bool TerminalConsole::LargeEnough() const {
  return terminalRows_ >= CellScreen::Rows && terminalColumns_ >= CellScreen::Columns;
}

void TerminalConsole::Present() {
  if (!LargeEnough()) {
    if (!tooSmallShown_) Write(painter_->PaintMessage(TooSmallMessage, terminalRows_, terminalColumns_));
    tooSmallShown_ = true;
    return;
  }
  if (!tooSmallShown_ && shownVersion_ == screen_.Version()) return;
  tooSmallShown_ = false;
  shownVersion_ = screen_.Version();
  const std::string bytes =
      painter_->Paint(screen_, (terminalRows_ - CellScreen::Rows) / 2, (terminalColumns_ - CellScreen::Columns) / 2,
                      terminalRows_, terminalColumns_);
  if (!bytes.empty()) Write(bytes);
}

void TerminalConsole::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  }
  painter_->Forget();
  shownVersion_ = ~std::uint64_t{0};
  tooSmallShown_ = false;
  Present();
}

void TerminalConsole::Suspend() {
  LeaveScreen(false);
  terminal_signals::RestoreSettings();
  terminal_signals::StopProcess();
  Resume();
}

// Settings changed meanwhile (by the shell, stty or a debugger) are kept,
// except what the game needs raw.
void TerminalConsole::Resume() {
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) == 0) {
    const termios raw = RawSettings(settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  EnterScreen();
  Resize();
}

void TerminalConsole::HandleSignals() {
  int signalNumber = 0;
  for (;;) {
    switch (terminal_signals::Take(signalNumber)) {
      case terminal_signals::Pending::None: return;
      case terminal_signals::Pending::Interrupt: throw ProgramInterrupted(signalNumber);
      case terminal_signals::Pending::Suspend: Suspend(); break;
      case terminal_signals::Pending::Continue:
        // Stopped from outside, the program never gave the terminal back:
        // it does so now, as Ctrl+Z would have, so that the terminal's own
        // state (what it saved on entering our screen) is the shell's again.
        LeaveScreen(false);
        Resume();
        break;
      case terminal_signals::Pending::Resize: Resize(); break;
    }
  }
}

void TerminalConsole::TakeDecoded(const std::vector<DecodedKey>& decoded) {
  for (const DecodedKey& key : decoded) {
    switch (key.kind) {
      case DecodedKey::Kind::Key:
        AddKey(key.key);  // a full keyboard buffer loses its oldest
        break;
      case DecodedKey::Kind::Interrupt: throw ProgramInterrupted(SIGINT);
      case DecodedKey::Kind::Quit: throw ProgramInterrupted(SIGQUIT);
      case DecodedKey::Kind::Suspend: Suspend(); break;
      default: break;
    }
  }
}

void TerminalConsole::ReadWaiting() {
  std::size_t total = 0;
  for (;;) {
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&watched, 1, 0);
    if (ready < 0) return;
    if (ready == 0 || !(watched.revents & POLLIN)) {
      if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) throw ProgramInterrupted(SIGHUP);  // the terminal is gone
      TakeDecoded(input_.Take(MonotonicSeconds()));  // nothing more to read: a pause
      return;
    }
    char bytes[4096];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      input_.Add(std::string_view(bytes, static_cast<std::size_t>(count)), MonotonicSeconds());
      total += static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw ProgramInterrupted(SIGHUP);
    }
    TakeDecoded(input_.TakeReady());
    if (total >= MostReadAtOnce) return;
  }
}

void TerminalConsole::TakeInput() {
  HandleSignals();
  ReadWaiting();
}

void TerminalConsole::AwaitInput(double deadline) {
  const double escapeDeadline = input_.Deadline();
  if (escapeDeadline >= 0 && escapeDeadline < deadline) deadline = escapeDeadline;
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
  poll(watched, 2, MillisecondsUntil(deadline));
  TakeInput();
}

}  // namespace knoopspel

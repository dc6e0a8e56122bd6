// The only file that speaks curses.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include "terminal/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/cp437.h"
#include "terminal/terminal_signals.h"

namespace knoopspel {

namespace {

// How long a keyboard poll that finds nothing blocks: long enough that a
// waiting screen costs next to no CPU (each wake-up costs tens of
// microseconds on a virtual machine), short enough that polling loops still
// look at the clock fifty times a second. A key ends the wait at once.
constexpr int IdlePollMs = 20;

constexpr const char* TooSmallMessage = "Venster te klein: minstens 80 x 25";

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

void CheckTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalUnavailable("standard input and output must be a terminal");
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    const char* name = std::getenv("TERM");
    throw TerminalUnavailable(std::string("unknown terminal type '") + (name ? name : "") +
                              "' (set TERM to your terminal, for example xterm-256color)");
  }
  const bool addressable = !Capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable) throw TerminalUnavailable("the terminal cannot position the cursor");
}

bool NoColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

bool LocaleIsUtf8() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options, const SpeakerOpener& openSpeaker)
    : support_(ColourSupport::Monochrome), utf8_(LocaleIsUtf8()), input_(TimingFromEnvironment()) {
  CheckTerminal();
  // Our handlers go in first: curses leaves alone the signals it finds handled.
  terminal_signals::Install();
  speaker_ = openSpeaker();
  cursesScreen_ = newterm(nullptr, stdout, stdin);
  if (cursesScreen_ == nullptr) {
    terminal_signals::Uninstall();
    throw TerminalUnavailable("the terminal could not be set up");
  }
  terminal_signals::SetCrashRestore(Capability("sgr0") + Capability("cnorm") + Capability("rmcup"));
  raw();
  noecho();
  nonl();
  typeahead(-1);
  leaveok(stdscr, FALSE);
  if (!options.forceMonochrome && !NoColorRequested() && has_colors() && start_color() == OK)
    support_ = COLORS >= 16 ? ColourSupport::Sixteen : ColourSupport::Eight;
  curs_set(0);
  shownCursor_ = 0;
  getmaxyx(stdscr, terminalRows_, terminalColumns_);
}

TerminalConsole::~TerminalConsole() {
  speaker_.reset();
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(cursesScreen_));
  terminal_signals::RestoreSettings();
  terminal_signals::Uninstall();
}

bool TerminalConsole::LargeEnough() const {
  return terminalRows_ >= CellScreen::Rows && terminalColumns_ >= CellScreen::Columns;
}

void TerminalConsole::Present() {
  if (!LargeEnough()) {
    PresentTooSmall();
    return;
  }
  if (shownValid_ && shownVersion_ == screen_.Version()) return;
  PresentCells();
  refresh();
}

void TerminalConsole::PresentCells() {
  const int top = (terminalRows_ - CellScreen::Rows) / 2;
  const int left = (terminalColumns_ - CellScreen::Columns) / 2;
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      const Cell& cell = screen_.At(row, column);
      Cell& shown = shown_[(row - 1) * CellScreen::Columns + column - 1];
      if (shownValid_ && cell == shown) continue;
      shown = cell;
      const TerminalStyle style = MapColour(cell.foreground, cell.background, support_);
      attr_t attributes = A_NORMAL;
      if (style.bold) attributes |= A_BOLD;
      if (style.blink) attributes |= A_BLINK;
      if (style.reverse) attributes |= A_REVERSE;
      short pair = 0;
      if (support_ != ColourSupport::Monochrome) {
        short& known = pairOf_[style.foreground * 8 + style.background];
        if (known == 0 && pairsUsed_ + 1 < COLOR_PAIRS) {
          known = static_cast<short>(++pairsUsed_);
          init_pair(known, static_cast<short>(style.foreground), static_cast<short>(style.background));
        }
        pair = known;
      }
      wchar_t glyph[2] = {L' ', L'\0'};
      if (!style.invisible)
        glyph[0] = utf8_ ? static_cast<wchar_t>(cp437::ToUnicode(cell.glyph))
                         : static_cast<wchar_t>(cp437::ToAscii(cell.glyph));
      cchar_t character;
      setcchar(&character, glyph, attributes, pair, nullptr);
      mvadd_wch(top + row - 1, left + column - 1, &character);
    }
  }
  shownValid_ = true;
  shownVersion_ = screen_.Version();
  const int visible = screen_.CursorVisible() ? 1 : 0;
  if (visible != shownCursor_) {
    curs_set(visible);
    shownCursor_ = visible;
  }
  const int column = std::min(screen_.CursorColumn(), CellScreen::Columns);
  move(top + screen_.CursorRow() - 1, left + column - 1);
}

void TerminalConsole::PresentTooSmall() {
  if (tooSmallShown_) return;
  erase();
  const int width = std::min<int>(std::strlen(TooSmallMessage), terminalColumns_);
  mvaddnstr(terminalRows_ / 2, std::max(0, (terminalColumns_ - width) / 2), TooSmallMessage, width);
  curs_set(0);
  shownCursor_ = 0;
  refresh();
  tooSmallShown_ = true;
  shownValid_ = false;
}

void TerminalConsole::RedrawAll() {
  tooSmallShown_ = false;
  shownValid_ = false;
  shownVersion_ = ~std::uint64_t{0};
  shownCursor_ = -1;
  clearok(curscr, TRUE);
  erase();
  Present();
}

void TerminalConsole::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  }
  RedrawAll();
}

void TerminalConsole::Suspend() {
  endwin();
  terminal_signals::StopProcess();
  refresh();  // back in curses mode
  Resize();
}

void TerminalConsole::HandleSignals() {
  int signalNumber = 0;
  for (;;) {
    switch (terminal_signals::Take(signalNumber)) {
      case terminal_signals::Pending::None:
        return;
      case terminal_signals::Pending::Interrupt:
        throw ProgramInterrupted(signalNumber);
      case terminal_signals::Pending::Suspend:
        Suspend();
        break;
      case terminal_signals::Pending::Resize:
        Resize();
        break;
    }
  }
}

void TerminalConsole::ReadInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    input_.Add(std::string_view(bytes, static_cast<std::size_t>(count)), MonotonicSeconds());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    throw ProgramInterrupted(SIGHUP);  // the terminal is gone
  }
}

void TerminalConsole::TakeDecoded(double now) {
  for (DecodedKey& decoded : input_.Take(now)) {
    switch (decoded.kind) {
      case DecodedKey::Kind::Key:
        AddKey(std::move(decoded.key));
        break;
      case DecodedKey::Kind::Interrupt:
        throw ProgramInterrupted(SIGINT);
      case DecodedKey::Kind::Suspend:
        Suspend();
        break;
      default:
        break;
    }
  }
}

void TerminalConsole::Gather(int timeoutMs) {
  HandleSignals();
  double now = MonotonicSeconds();
  TakeDecoded(now);
  const double deadline = input_.Deadline();
  if (deadline >= 0) timeoutMs = std::clamp(static_cast<int>(std::ceil((deadline - now) * 1000)), 0, timeoutMs);
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
  if (poll(watched, 2, timeoutMs) > 0) {
    if (watched[1].revents) HandleSignals();
    if (watched[0].revents & POLLIN) {
      ReadInput();
    } else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw ProgramInterrupted(SIGHUP);
    }
  }
  TakeDecoded(MonotonicSeconds());
}

void TerminalConsole::GatherKeys() {
  HandleSignals();
  TakeDecoded(MonotonicSeconds());
  if (!HasKeys()) Gather(lastPollFoundNothing_ ? IdlePollMs : 0);
  lastPollFoundNothing_ = !HasKeys();
}

// Keys typed meanwhile are gathered and stay queued, in order, for the screen.
void TerminalConsole::Sleep(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  for (double now = MonotonicSeconds(); now < end; now = MonotonicSeconds())
    Gather(static_cast<int>(std::ceil((end - now) * 1000)));
}

void TerminalConsole::QueueTone(double frequency, double ticks) { speaker_->Tone(frequency, ticks); }

void TerminalConsole::WaitForTones() { speaker_->Drain(); }

double TerminalConsole::Clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double secondsToday = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
  return ticks::ClockReading(secondsToday);
}

}  // namespace knoopspel

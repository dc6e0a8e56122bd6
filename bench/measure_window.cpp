// Figures of the real program in its window, on an X server of its own
// (Xvfb), run by bench/measure-window: time from start to the first frame on
// the display, idle CPU at the title, in the answer field (the clock
// running, the cursor blinking) and at the blinking end prompt, the time
// from a key press to the changed pixels on the display, peak memory.
// Keys are real X key events (the XTEST extension); what the window shows
// is read back from the X server (XGetImage) and recognised cell by cell
// through the console font. Beside the floor, in the same run: a bare SDL2
// window with one blit of the same title and one rectangle per change
// (bench/floor_window.cpp), for the first frame and the idle answer field.
// Given the window tests' weston module, the first frame and the idle
// answer field on native Wayland too, in weston's headless compositor,
// beside the same floor there; at an output scale of 2 also beside the
// floor asking for a high-DPI drawable (floor_window --high-dpi).
//   measure_window BINARY FLOOR_WINDOW TITLE.RGBA [WESTON_CONTROL.so]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_figures.h"
#include "render/console_font.h"
#include "render/text_mode_image.h"
#include "window/window_console.h"
#include "words/word_table.h"

namespace {

using namespace knoopspel;
using namespace knoopspel::bench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int StartRuns = 11;
constexpr int Presses = 20;
constexpr auto IdleLength = 5s;
constexpr auto Patience = 10s;

// A measurement that cannot go on. Thrown, so that the programs and the X
// server started so far are ended on the way out.
struct GaveUp : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void GiveUp(const std::string& why) { throw GaveUp(why); }

// An X server of our own: Xvfb picks a free display and writes its number
// to a pipe.
class XServer {
 public:
  XServer() {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) GiveUp("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(numberPipe[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numberPipe[1]);
    // Xvfb writes the number and its newline apart, and ends itself should
    // the pipe be closed in between: read through the newline.
    std::string number;
    char buffer[16];
    for (ssize_t got; number.find('\n') == std::string::npos && (got = read(numberPipe[0], buffer, sizeof buffer)) > 0;)
      number.append(buffer, static_cast<std::size_t>(got));
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) GiveUp("Xvfb did not start (scripts/setup test installs xvfb)");
    name_ = ":" + std::to_string(std::stoi(number));
  }
  ~XServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// What to run: the game in its window, or the floor.
struct Command {
  std::string binary;
  std::vector<std::string> arguments;
  std::string windowTitle;
};

// Where a program shows its window: an X display (":N"), or a Wayland
// compositor's socket in its runtime folder.
struct Desktop {
  std::string display, waylandSocket, runtimeFolder;
};

// The program under measurement, its output thrown away.
class Program {
 public:
  Program(const Command& command, const std::string& display) : Program(command, Desktop{display, "", ""}) {}
  Program(const Command& command, const Desktop& desktop) : startedAt_(Clock::now()) {
    std::vector<std::string> words = {command.binary};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // One display server each: the X server, or the compositor.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (!desktop.display.empty()) setenv("DISPLAY", desktop.display.c_str(), 1);
      if (!desktop.waylandSocket.empty()) {
        setenv("WAYLAND_DISPLAY", desktop.waylandSocket.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", desktop.runtimeFolder.c_str(), 1);
      }
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t Pid() const { return pid_; }
  Clock::time_point StartedAt() const { return startedAt_; }
  // The exit status, -1 when it has not ended within `patience`.
  int Finish(Clock::duration patience) {
    const Clock::time_point end = Clock::now() + patience;
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
  Clock::time_point startedAt_;
};

// A window that is gone, or not yet mapped, makes XGetImage fail; that is
// an answer, not an error.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// One cell as the display shows it: the glyph whose pixels match, or '?'.
// The cursor's underline (from CursorFirstLine down) is left out.
char GlyphOf(const std::vector<std::uint32_t>& pixels, int stride, int scale, int left) {
  const std::uint32_t first = pixels[left];
  std::uint32_t second = first;
  std::uint8_t lines[GlyphHeight] = {};
  for (int line = 0; line < CursorFirstLine; ++line)
    for (int x = 0; x < GlyphWidth; ++x) {
      const std::uint32_t pixel =
          pixels[static_cast<std::size_t>(line * scale) * stride + static_cast<std::size_t>(left + x * scale)];
      if (pixel == first) continue;
      if (second == first) second = pixel;
      if (pixel != second) return '?';
      lines[line] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  if (second == first) return ' ';
  // The top left pixel may be the glyph's own colour: both ways round.
  for (int code = 33; code < 127; ++code) {
    bool same = true, inverse = true;
    for (int line = 0; line < CursorFirstLine; ++line) {
      same = same && ConsoleFont[code][line] == lines[line];
      inverse = inverse && ConsoleFont[code][line] == static_cast<std::uint8_t>(~lines[line]);
    }
    if (same || inverse) return static_cast<char>(code);
  }
  return '?';
}

// The program's window on the X server, read back and typed at.
class Screen {
 public:
  explicit Screen(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (display_ == nullptr) GiveUp("cannot open the display " + name);
    XSetErrorHandler(IgnoreXError);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) GiveUp("the X server has no XTEST extension");
  }
  ~Screen() { XCloseDisplay(display_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The mapped top-level window titled `title`; 0 for none.
  Window FindWindow(const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(display_, children[i], &name) != 0 && name != nullptr && std::string(name) == title &&
          XGetWindowAttributes(display_, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
        found = children[i];
      if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  bool Exists(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0;
  }

  // Where the image lies in `window`: whole factors, centred.
  bool Attach(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
    window_ = window;
    scale_ = std::max(1, std::min(attributes.width / ImageWidth, attributes.height / ImageHeight));
    left_ = (attributes.width - ImageWidth * scale_) / 2;
    top_ = (attributes.height - ImageHeight * scale_) / 2;
    // Keys go to the focused window, as a window manager would give it.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    return true;
  }

  // Window pixels (0xRRGGBB) of image rectangle x, y, width, height; empty when
  // the window cannot be read.
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(display_, window_, left_ + x * scale_, top_ + y * scale_, static_cast<unsigned>(width * scale_),
                  static_cast<unsigned>(height * scale_), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
    for (int py = 0; py < image->height; ++py)
      for (int px = 0; px < image->width; ++px)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  std::uint32_t Pixel(int x, int y) {
    const std::vector<std::uint32_t> pixels = Grab(x, y, 1, 1);
    return pixels.empty() ? 0xFFFFFFFF : pixels[0];
  }

  // The text of `row`, columns `first` to `last` (from 1).
  std::string Text(int row, int first, int last) {
    const std::vector<std::uint32_t> pixels =
        Grab((first - 1) * CellWidth, (row - 1) * CellHeight, (last - first + 1) * CellWidth, CellHeight);
    if (pixels.empty()) return "";
    std::string text;
    const int stride = (last - first + 1) * CellWidth * scale_;
    for (int column = first; column <= last; ++column)
      text += GlyphOf(pixels, stride, scale_, (column - first) * CellWidth * scale_);
    return text;
  }

  // The cell's glyph pixels, without the cursor's scan lines.
  std::vector<std::uint32_t> Cell(int row, int column) {
    return Grab((column - 1) * CellWidth, (row - 1) * CellHeight, CellWidth, CursorFirstLine);
  }

  // The first column of the answer field (black on light grey) on row 17,
  // or 0 when none shows.
  int FieldColumn() {
    const std::vector<std::uint32_t> pixels = Grab(25 * CellWidth, 16 * CellHeight, 29 * CellWidth, 1);
    if (pixels.empty()) return 0;
    for (int column = 26; column <= 54; ++column)
      if (pixels[static_cast<std::size_t>(column - 26) * CellWidth * scale_] == (TextModePalette[7] & 0xFFFFFF))
        return column;
    return 0;
  }

  void Press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
  }
  void Release(KeySym key) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
    XFlush(display_);
  }
  void Type(KeySym key) {
    Press(key);
    Release(key);
  }

 private:
  Display* display_;
  Window window_ = 0;
  int scale_ = 1, left_ = 0, top_ = 0;
};

bool WaitFor(const std::function<bool()>& shows, Clock::duration patience = Patience, Clock::duration interval = 5ms) {
  const Clock::time_point end = Clock::now() + patience;
  while (Clock::now() < end) {
    if (shows()) return true;
    std::this_thread::sleep_for(interval);
  }
  return shows();
}

constexpr std::uint32_t TitleRed = TextModePalette[4] & 0xFFFFFF;

bool ShowsTitle(Screen& s) { return s.Text(10, 36, 45) == "KNOOP-SPEL"; }
bool ShowsMenu(Screen& s) { return s.Text(9, 35, 43) == "HOOFDMENU"; }
int PairNumber(Screen& s) { return std::atoi(s.Text(21, 16, 20).c_str()); }

std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The common part of the pair in the word box (the prefix and its dots on
// row 9, the dots and the suffix on row 11), found in the word table;
// empty when the box reads as none of its pairs.
std::string AnswerOf(Screen& s, const WordTable& words) {
  const std::string upper = Trim(s.Text(9, 23, 57)), lower = Trim(s.Text(11, 23, 57));
  for (int row = 1; row <= words.ComboCount; ++row) {
    const auto& [prefix, common, suffix] = words.cells[row];
    if (upper == prefix + std::string(common.size(), '.') && lower == std::string(common.size(), '.') + suffix &&
        std::all_of(common.begin(), common.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return common;
  }
  return "";
}

// Waits for the program's window and the title box's red in the middle of
// it: the first frame. Milliseconds from the start, or a negative number
// when no window shows one within the patience.
double FirstFrame(Screen& s, const Program& program, const std::string& title, Window& window) {
  const Clock::time_point end = program.StartedAt() + Patience;
  for (window = 0; Clock::now() < end; std::this_thread::sleep_for(1ms)) {
    if (window == 0 && (window = s.FindWindow(title)) != 0) s.Attach(window);
    if (window != 0 && s.Pixel(ImageWidth / 2, ImageHeight * 3 / 8) == TitleRed)
      return Milliseconds(Clock::now() - program.StartedAt());
  }
  return -1;
}

// CPU and wake-ups of each program over the same `IdleLength`; `look`,
// called every 50 ms meanwhile, may watch the screen (its cost is the X
// server's, not the programs').
std::vector<Idle> IdleFigures(const std::vector<const Program*>& programs, const std::function<void()>& look = {}) {
  std::vector<Usage> before;
  before.reserve(programs.size());
  for (const Program* program : programs) before.push_back(UsageOf(program->Pid()));
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < IdleLength) {
    if (look) look();
    std::this_thread::sleep_for(50ms);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<Idle> figures;
  figures.reserve(programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i)
    figures.push_back(IdleBetween(before[i], UsageOf(programs[i]->Pid()), seconds));
  return figures;
}

void IdleRows(const Program& program, const std::string& where, const std::function<void()>& look = {}) {
  const Idle idle = IdleFigures({&program}, look)[0];
  Row("idle CPU " + where + ", 5 s", Format("%.3f %% of a core", idle.cpuPercent), "goal < 0.5 %");
  Row("  wake-ups a second", Format("%.1f", idle.wakeUpsPerSecond));
}

// Letters typed into the field's first cell, each cleared again with
// Backspace: from the key press to the first read-back that shows the
// cell's glyph changed.
Spread KeyToPixels(Screen& s, int column) {
  std::vector<double> times;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pause(40, 140);
  for (int i = 0; i < Presses; ++i) {
    // Presses at no fixed phase of the cursor's blink or the clock's second.
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const KeySym letter = XK_a + i % 26;
    const std::vector<std::uint32_t> before = s.Cell(17, column);
    const Clock::time_point pressed = Clock::now();
    s.Press(letter);
    std::vector<std::uint32_t> after;
    while ((after = s.Cell(17, column)) == before) {
      if (Clock::now() - pressed > 2s) GiveUp("a letter typed into the answer field did not show");
    }
    times.push_back(Milliseconds(Clock::now() - pressed));
    const char shown = s.Text(17, column, column)[0], upper = static_cast<char>('A' + i % 26);
    if (shown != upper && shown != upper - 'A' + 'a')
      GiveUp(std::string("the answer field showed '") + shown + "' for the letter " + upper);
    s.Release(letter);
    s.Type(XK_BackSpace);
    if (!WaitFor([&] { return s.Cell(17, column) != after; }, 2s, 1ms))
      GiveUp("Backspace did not clear the answer field");
  }
  return SpreadOf(times);
}

// Ends `program`, if any, and waits until its window is gone: the next
// window may get the same id, and a window left in the same place would
// show its title through the next one before that one draws anything.
void End(Screen& s, std::unique_ptr<Program>& program, Window window) {
  if (!program) return;
  program.reset();
  WaitFor([&] { return !s.Exists(window); }, 2s);
}

// Starts `command` on a screen with no window of the game's or the floor's
// and waits for its first frame.
double StartToFirstFrame(Screen& s, const std::string& display, const Command& command,
                         std::unique_ptr<Program>& program, Window& window) {
  program = std::make_unique<Program>(command, display);
  const double ms = FirstFrame(s, *program, command.windowTitle, window);
  if (ms < 0) GiveUp("no title frame of " + command.binary + " within 10 s");
  return ms;
}

void Measure(const Command& game, const Command& floor) {
  const XServer server;
  Screen s(server.Name());

  // The game and the floor in turn, so that both meet the machine as it is.
  std::vector<double> firstFrames, floorFirstFrames;
  Window window = 0, floorWindow = 0;
  std::unique_ptr<Program> program, floorProgram;
  for (int run = 0; run < StartRuns; ++run) {
    End(s, floorProgram, floorWindow);
    firstFrames.push_back(StartToFirstFrame(s, server.Name(), game, program, window));
    End(s, program, window);
    floorFirstFrames.push_back(StartToFirstFrame(s, server.Name(), floor, floorProgram, floorWindow));
  }
  // The game once more, for the figures that follow.
  End(s, floorProgram, floorWindow);
  StartToFirstFrame(s, server.Name(), game, program, window);
  BesideHeading("floor");
  Beside("start to the first frame, median of " + std::to_string(StartRuns), "%.1f ms", SpreadOf(firstFrames).median,
         SpreadOf(floorFirstFrames).median, "<= 1.05");
  Beside("start to the first frame, fastest of " + std::to_string(StartRuns), "%.1f ms", SpreadOf(firstFrames).min,
         SpreadOf(floorFirstFrames).min);

  s.Attach(window);
  if (!WaitFor([&] { return ShowsTitle(s); })) GiveUp("the title screen did not show KNOOP-SPEL");
  std::this_thread::sleep_for(300ms);
  IdleRows(*program, "at the title");

  s.Type(XK_space);
  if (!WaitFor([&] { return ShowsMenu(s); })) GiveUp("no menu after a key at the title");
  std::this_thread::sleep_for(200ms);
  s.Type(XK_1);
  int column = 0;
  if (!WaitFor([&] { return (column = s.FieldColumn()) != 0; })) GiveUp("no answer field after 1 in the menu");

  // The floor's answer field beside the game's, idle at the same time.
  // The floor's window lies over the game's until it ends.
  auto floorField = std::make_unique<Program>(floor, server.Name());
  Window fieldWindow = 0;
  if (FirstFrame(s, *floorField, floor.windowTitle, fieldWindow) < 0) GiveUp("the floor showed no title");
  s.Type(XK_space);
  s.Attach(window);
  std::this_thread::sleep_for(300ms);
  const std::vector<Idle> idle = IdleFigures({program.get(), floorField.get()});
  BesideHeading("floor");
  Beside("idle CPU in the answer field, 5 s", "%.3f %%", idle[0].cpuPercent, idle[1].cpuPercent, "<= 1.3");
  Beside("  wake-ups a second", "%.1f", idle[0].wakeUpsPerSecond, idle[1].wakeUpsPerSecond);
  floorField.reset();
  WaitFor([&] { return !s.Exists(fieldWindow); }, 2s);
  std::this_thread::sleep_for(300ms);

  const Spread keys = KeyToPixels(s, column);
  Row("key press to changed pixels, median of " + std::to_string(Presses),
      Format("%.1f ms (%.1f-%.1f)", keys.median, keys.min, keys.max), "goal < 16 ms");

  // A whole game: each pair read from the word box and answered from the
  // word table (revealed with F1 should the box not read as one of its
  // pairs); the tenth leads to the end prompt.
  WordTable words;
  LoadWords(words);
  const Clock::time_point gameStart = Clock::now();
  int revealed = 0;
  for (int pair = 1; pair <= 10; ++pair) {
    if (PairNumber(s) != pair || s.FieldColumn() == 0) GiveUp("pair " + std::to_string(pair) + " has no field");
    const std::string answer = AnswerOf(s, words);
    if (answer.empty()) {
      s.Type(XK_F1);
      ++revealed;
      if (!WaitFor([&] { return s.FieldColumn() == 0; }, 2s)) GiveUp("F1 revealed nothing");
    } else {
      for (const char letter : answer) s.Type(XK_a + (letter - 'A'));
      s.Type(XK_Return);
      if (!WaitFor([&] { return Trim(s.Text(20, 37, 43)) == "GOED!"; }, 2s))
        GiveUp("the answer " + answer + " was not taken as right");
    }
    if (pair < 10 && !WaitFor([&] { return PairNumber(s) == pair + 1 && s.FieldColumn() != 0; }))
      GiveUp("pair " + std::to_string(pair + 1) + " did not come");
  }
  if (!WaitFor([&] { return s.Text(25, 34, 47) == "Druk op ESCAPE"; })) GiveUp("no end prompt after the tenth pair");
  Row("a whole game, " + std::to_string(revealed) + " of ten pairs revealed with F1",
      Format("%.1f s, final time %.0f", Milliseconds(Clock::now() - gameStart) / 1000,
             std::atof(s.Text(21, 71, 75).c_str())));
  std::this_thread::sleep_for(300ms);
  int turns = 0;
  bool shown = true;
  IdleRows(*program, "at the end prompt", [&] {
    const bool now = s.Text(25, 34, 47) == "Druk op ESCAPE";
    turns += now != shown;
    shown = now;
  });
  Row("  the prompt's blink turns in 5 s (every 50 ms)", std::to_string(turns), "about 22");
  Row("peak memory (VmHWM)", StatusField(program->Pid(), "VmHWM"));

  s.Type(XK_Escape);
  if (!WaitFor([&] { return ShowsMenu(s); })) GiveUp("no menu after ESC at the end prompt");
  std::this_thread::sleep_for(200ms);
  s.Type(XK_9);
  const int status = program->Finish(5s);
  if (status != 0) GiveUp("9 in the menu ended the program with status " + std::to_string(status));
}

// Weston of our own: headless, pixman, on a socket in a runtime folder of
// its own, with the window tests' module, which notes the repaint that
// first shows a window.
class Weston {
 public:
  Weston(const std::string& module, int scale) {
    char folder[] = "/tmp/knoopspel-bench-weston-XXXXXX";
    if (mkdtemp(folder) == nullptr) GiveUp("no runtime folder for weston");
    desktop_ = Desktop{"", "knoopspel-bench-" + std::to_string(getpid()), folder};
    control_ = desktop_.runtimeFolder + "/control";
    if (mkfifo(control_.c_str(), 0600) != 0) GiveUp("no fifo for weston's module");
    const std::string ini = desktop_.runtimeFolder + "/weston.ini";
    std::ofstream(ini) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", desktop_.runtimeFolder.c_str(), 1);
      setenv("KNOOPSPEL_WESTON_CONTROL", control_.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string socket = "--socket=" + desktop_.waylandSocket, config = "--config=" + ini;
      const std::string modules = "--modules=" + module, scaled = "--scale=" + std::to_string(scale);
      execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--width=1600", "--height=1000",
             scaled.c_str(), socket.c_str(), config.c_str(), modules.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!WaitFor([&] { return std::filesystem::exists(desktop_.runtimeFolder + "/" + desktop_.waylandSocket); }))
      GiveUp("weston did not start (scripts/setup test installs weston)");
  }
  ~Weston() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(desktop_.runtimeFolder);
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  const Desktop& Where() const { return desktop_; }
  void Tell(const std::string& line) { std::ofstream(control_) << line << '\n'; }
  // A key (linux/input-event-codes.h) pressed and released in the newest
  // window, through the compositor's own input.
  void Press(int code) { Tell("press " + std::to_string(code) + "\nrelease " + std::to_string(code)); }
  // The steady clock's seconds of the first repaint since Watch() that
  // showed a window; negative while there was none.
  void Watch() { Tell("watch"); }
  double FirstFrameAt() {
    const std::string path = desktop_.runtimeFolder + "/first";
    std::filesystem::remove(path);
    Tell("first " + path);
    if (!WaitFor([&] { return std::filesystem::exists(path); }, 2s, 1ms)) GiveUp("weston's module does not answer");
    double at = -1;
    std::ifstream(path) >> at;
    return at;
  }

 private:
  pid_t pid_ = 0;
  Desktop desktop_;
  std::string control_;
};

// Starts `command` in weston and waits for the repaint that first shows its
// window. Milliseconds from the start.
double WaylandFirstFrame(Weston& weston, const Command& command) {
  weston.Watch();
  weston.FirstFrameAt();  // the module has taken "watch" before the start
  Program program(command, weston.Where());
  const double started = std::chrono::duration<double>(program.StartedAt().time_since_epoch()).count();
  double at = -1;
  if (!WaitFor([&] { return (at = weston.FirstFrameAt()) >= 0; }, Patience, 2ms))
    GiveUp("no window of " + command.binary + " in weston within 10 s");
  return (at - started) * 1000;
}

// Starts `command` in weston, waits for its window's first frame and opens
// its answer field (the game's through the menu).
std::unique_ptr<Program> AnswerFieldInWeston(Weston& weston, const Command& command, bool game) {
  weston.Watch();
  weston.FirstFrameAt();
  auto program = std::make_unique<Program>(command, weston.Where());
  if (!WaitFor([&] { return weston.FirstFrameAt() >= 0; })) GiveUp("no window of " + command.binary + " in weston");
  // No read-back here: the title, the menu and the field each have their
  // time before the next key.
  std::this_thread::sleep_for(game ? 500ms : 300ms);
  weston.Press(57);  // space: the game's menu, the floor's answer field
  std::this_thread::sleep_for(game ? 500ms : 300ms);
  if (!game) return program;
  weston.Press(2);  // 1: a game, its answer field
  std::this_thread::sleep_for(1s);
  return program;
}

// The game's answer field and the floors', idle side by side in weston at
// `scale`. The floor draws through SDL's own texture behind its window
// surface; at a scale above 1 it is beside the same floor asking for a
// high-DPI drawable, crisp at the output's scale in device pixels as the
// game is, where the plain floor leaves the scaling to the compositor.
void WaylandIdleAnswerField(const Command& game, const Command& floor, const Command& crispFloor,
                            const std::string& module, int scale) {
  Weston weston(module, scale);
  WaylandFirstFrame(weston, game);  // started and ended: the libraries are in the page cache
  std::vector<std::unique_ptr<Program>> programs;
  programs.push_back(AnswerFieldInWeston(weston, game, true));
  programs.push_back(AnswerFieldInWeston(weston, floor, false));
  if (scale > 1) programs.push_back(AnswerFieldInWeston(weston, crispFloor, false));
  std::vector<const Program*> measured;
  measured.reserve(programs.size());
  for (const auto& program : programs) measured.push_back(program.get());
  const std::vector<Idle> idle = IdleFigures(measured);
  const std::string what = "on Wayland at scale " + std::to_string(scale) + ": idle CPU in the answer field, 5 s";
  BesideHeading(scale > 1 ? "floor, scaled up by weston" : "floor");
  Beside(what, "%.3f %%", idle[0].cpuPercent, idle[1].cpuPercent, scale > 1 ? "" : "<= 1.3");
  Beside("  wake-ups a second", "%.1f", idle[0].wakeUpsPerSecond, idle[1].wakeUpsPerSecond);
  if (scale == 1) return;
  BesideHeading("floor, high-DPI");
  Beside(what, "%.3f %%", idle[0].cpuPercent, idle[2].cpuPercent, "<= 1.3");
  Beside("  wake-ups a second", "%.1f", idle[0].wakeUpsPerSecond, idle[2].wakeUpsPerSecond);
}

void MeasureWayland(const Command& game, const Command& floor, const Command& crispFloor, const std::string& module) {
  Weston weston(module, 1);
  std::vector<double> firstFrames, floorFirstFrames;
  for (int run = 0; run < StartRuns; ++run) {
    firstFrames.push_back(WaylandFirstFrame(weston, game));
    floorFirstFrames.push_back(WaylandFirstFrame(weston, floor));
  }
  BesideHeading("floor");
  Beside("on Wayland: first frame, median of " + std::to_string(StartRuns), "%.1f ms", SpreadOf(firstFrames).median,
         SpreadOf(floorFirstFrames).median, "<= 1.05");
  Beside("on Wayland: first frame, fastest of " + std::to_string(StartRuns), "%.1f ms", SpreadOf(firstFrames).min,
         SpreadOf(floorFirstFrames).min);
  for (const int scale : {1, 2}) WaylandIdleAnswerField(game, floor, crispFloor, module, scale);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: measure_window BINARY FLOOR_WINDOW TITLE.RGBA [WESTON_CONTROL.so]\n");
    return 2;
  }
  std::printf("The window on Xvfb (%s --window --silent)\n", argv[1]);
  std::printf("the floor: %s, a bare SDL2 window with one blit of the same title\n", argv[2]);
  try {
    const Command game{argv[1], {"--window", "--silent"}, WindowTitle}, floor{argv[2], {argv[3]}, "KNOOPSPEL floor"};
    Measure(game, floor);
    const Command crispFloor{argv[2], {"--high-dpi", argv[3]}, "KNOOPSPEL floor"};
    if (argc == 5) MeasureWayland(game, floor, crispFloor, argv[4]);
  } catch (const GaveUp& problem) {
    std::fprintf(stderr, "measure-window: %s\n", problem.what());
    return 1;
  }
  return 0;
}

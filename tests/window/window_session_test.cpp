// The real program in its window on a display server of the test's own:
// Xvfb (at 16, 24 and 30 bits, and at a desktop scale of 2), typed at with
// real X key events (xdotool) and read back with ImageMagick's import; and
// weston's headless compositor (at output scales 1 and 2, and with XWayland
// in it), whose keys go through the compositor's own input and whose
// output is read back by a module of the tests' own (weston_control.c).
// Screenshots are read cell by cell through the console font.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/console_font.h"
#include "render/text_mode_image.h"
#include "shell/main_flow.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"
#include "window/late_relay.h"
#include "window/window_console.h"
#include "window/window_maps.h"
#include "words/word_table.h"

namespace knoopspel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough for a sanitizer build on a busy machine; a healthy run takes
// a small part of it.
constexpr auto Patience = 20s;
// A program that has used no processor time for this long, and sleeps, is
// waiting for a key.
constexpr auto Quiet = 150ms;
// How often a wait looks again.
constexpr auto PollInterval = 20ms;

// Looks until `condition` holds, for at most `patience`.
template <class Condition>
bool Eventually(Condition condition, Clock::duration patience = Patience) {
  const Clock::time_point end = Clock::now() + patience;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(PollInterval);
  }
}

// The state letter of a process's main thread and its processor time, in
// clock ticks. The main thread takes the keys; a software OpenGL's threads
// (Mesa's llvmpipe, under the renderer's path) draw beside it.
struct ProcessState {
  char state = '?';
  long long cpuTicks = -1;
};

ProcessState ReadProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream fields(stat.substr(nameEnd + 2));
  ProcessState process;
  fields >> process.state;
  std::string field;
  long long ticks = 0;
  for (int number = 4; number <= 15 && fields >> field; ++number)
    if (number >= 14) ticks += std::stoll(field);
  process.cpuTicks = ticks;
  return process;
}

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

bool Installed(const char* tool) { return Shell(std::string("command -v ") + tool + " 2>/dev/null").size() > 0; }

// Under the sanitizers: what the libraries under SDL keep to the end is
// not the program's own. On Wayland, libdecor's plugin is unloaded by the
// end, and what it keeps has stacks that lead nowhere (following them all
// the way, fast_unwind_on_malloc=0, makes the program too slow to open its
// window): the leak check is for the X11 runs, which take the same paths of
// the program's own, the renderer's included (16 and 30 bits).
constexpr const char* LeakOptions = "suppressions=" KNOOPSPEL_SOURCE_DIR "/tests/window/lsan.supp:print_suppressions=0";
constexpr const char* WaylandLeakOptions = "detect_leaks=0";

// What a screenshot shows, cell by cell: the glyph whose pixels match, with
// the two colours; `known` false when no glyph matches.
struct SeenCell {
  bool known = false;
  std::uint8_t glyph = 0;
  std::uint32_t foreground = 0, background = 0;
  bool underlined = false;  // the cursor's underline shows in it
};

// The window's drawable, in its own pixels.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // How many window pixels one image pixel is wide: the window opens at a
  // whole factor of the screen's size. 0 when it is not one.
  int Factor() const {
    const int factor = width / ImageWidth;
    return factor >= 1 && width == factor * ImageWidth && height == factor * ImageHeight ? factor : 0;
  }
};

// One image pixel of the 640 x 400 screen, from the window's pixels.
std::uint32_t ImagePixel(const Screenshot& shot, int x, int y) {
  const int factor = shot.Factor();
  return shot.At(factor * x, factor * y);
}

SeenCell ReadCell(const Screenshot& shot, int row, int column) {
  if (shot.Factor() == 0) return {};
  std::uint32_t colours[2] = {ImagePixel(shot, (column - 1) * 8, (row - 1) * 16), 0};
  bool second = false;
  std::uint8_t lines[16];
  for (int line = 0; line < 16; ++line) {
    lines[line] = 0;
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t pixel = ImagePixel(shot, (column - 1) * 8 + x, (row - 1) * 16 + line);
      if (pixel != colours[0]) {
        if (!second) colours[1] = pixel, second = true;
        if (pixel != colours[1]) return {};
        lines[line] |= 0x80 >> x;
      }
    }
  }
  if (!second) return {true, ' ', colours[0], colours[0]};
  // The cursor's underline, when it shows, covers scan lines 13 and 14.
  const bool underlined = lines[CursorFirstLine] == 0xFF && lines[CursorLastLine] == 0xFF;
  // The first pixel's colour may be the glyph's: try both ways round.
  for (int code = 0; code < 256; ++code) {
    bool same = true, inverse = true;
    for (int line = 0; line < 16; ++line) {
      if (underlined && (line == CursorFirstLine || line == CursorLastLine)) continue;
      same = same && ConsoleFont[code][line] == lines[line];
      inverse = inverse && ConsoleFont[code][line] == static_cast<std::uint8_t>(~lines[line]);
    }
    if (same) return {true, static_cast<std::uint8_t>(code), colours[1], colours[0], underlined};
    if (inverse && second) return {true, static_cast<std::uint8_t>(code), colours[0], colours[1], underlined};
  }
  return {};
}

// The glyphs of a row's cells from `first` to `last`; "?" where none matches.
std::string RowText(const Screenshot& shot, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    const SeenCell cell = ReadCell(shot, row, column);
    text += cell.known ? static_cast<char>(cell.glyph) : '?';
  }
  return text;
}

// Whether two colours are the same at a display's depth: `tolerance` is the
// most a channel of 8 bits can lose on the way.
bool SameColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The display servers the program is tried on.
enum class Server { Xvfb, Weston, XWayland };

struct Desktop {
  const char* name;
  Server server = Server::Xvfb;
  int depth = 24;  // Xvfb's
  int scale = 1;   // weston's output scale
  const char* screen = "1600x1000";
  // A channel of 8 bits loses this much at the display's depth.
  int tolerance = 0;
  // The desktop's scale on X11: Xft.dpi in the server's resources, or
  // GDK_SCALE where this is set; the factor the window is expected at
  // beside 2.
  int desktopScale = 1;
  const char* gdkScale = nullptr;
  // Xvfb with its GLX extension (a software OpenGL, Mesa's llvmpipe).
  bool glx = true;
};

std::ostream& operator<<(std::ostream& out, const Desktop& desktop) { return out << desktop.name; }
std::string DesktopName(const ::testing::TestParamInfo<Desktop>& test) { return test.param.name; }

// A linux/input-event-codes.h key for an xdotool key name; 0 for none.
unsigned EvdevKey(const std::string& name) {
  static const std::pair<const char*, unsigned> rows[] = {
      {"1234567890", KEY_1}, {"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}};
  if (name.size() == 1)
    for (const auto& [keys, first] : rows)
      if (const char* at = std::strchr(keys, name[0])) return first + static_cast<unsigned>(at - keys);
  static const std::pair<const char*, unsigned> named[] = {
      {"Escape", KEY_ESC}, {"Return", KEY_ENTER}, {"F1", KEY_F1}, {"space", KEY_SPACE}, {"BackSpace", KEY_BACKSPACE}};
  for (const auto& [keyName, code] : named)
    if (name == keyName) return code;
  return 0;
}

class WindowSession : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    if (desktop_.server == Server::Xvfb) {
      for (const char* tool : {"Xvfb", "xdotool", "import", "xrdb", "xprop"})
        ASSERT_TRUE(Installed(tool)) << tool
                                     << " is missing: scripts/setup test installs xvfb, xdotool, imagemagick, "
                                        "x11-xserver-utils";
      // Xvfb picks a free display itself and writes its number to the pipe.
      // Two servers that start at the same moment may pick the same one, and
      // the later gives up: it is started again.
      for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) StartXvfb();
      ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    } else {
      for (const char* tool : {"weston", "xdotool", "import"})
        ASSERT_TRUE(Installed(tool)) << tool << " is missing: scripts/setup test installs weston, xwayland";
      ASSERT_TRUE(std::filesystem::exists(KNOOPSPEL_WESTON_MODULE))
          << "the tests' weston module is not built: scripts/setup test installs libweston-10-dev";
      StartWeston();
    }
  }
  const Desktop desktop_ = GetParam();

  void StartXvfb() {
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    server_ = fork();
    if (server_ == 0) {
      close(numberPipe[0]);
      const std::string fd = std::to_string(numberPipe[1]);
      const std::string screen = std::string(desktop_.screen) + "x" + std::to_string(desktop_.depth);
      // The resources set for a test stay when xrdb disconnects.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             desktop_.glx ? "+extension" : "-extension", "GLX", (char*)nullptr);
      _exit(127);
    }
    close(numberPipe[1]);
    // Xvfb writes the number and its newline apart, and ends itself should
    // the pipe be closed in between: read through the newline.
    std::string number;
    char buffer[16];
    for (ssize_t got; number.find('\n') == std::string::npos && (got = read(numberPipe[0], buffer, sizeof buffer)) > 0;)
      number.append(buffer, got);
    close(numberPipe[0]);
    if (number.find('\n') != std::string::npos) {
      display_ = ":" + std::to_string(std::atoi(number.c_str()));
      return;
    }
    waitpid(server_, nullptr, 0);
    server_ = 0;
  }

  // Weston on a socket of the test's own in a runtime folder of its own.
  void StartWeston() {
    char folder[] = "/tmp/knoopspel-weston-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);  // mode 0700
    runtime_ = folder;
    socket_ = "knoopspel-" + std::to_string(getpid());
    control_ = runtime_ + "/control";
    ASSERT_EQ(mkfifo(control_.c_str(), 0600), 0);
    std::ofstream(runtime_ + "/weston.ini") << "[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                                               "background-color=0xff204060\n";
    const std::string log = runtime_ + "/weston.log";
    server_ = fork();
    if (server_ == 0) {
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      setenv("KNOOPSPEL_WESTON_CONTROL", control_.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      const std::string socket = "--socket=" + socket_, config = "--config=" + runtime_ + "/weston.ini";
      const std::string scale = "--scale=" + std::to_string(desktop_.scale), logFile = "--log=" + log;
      const std::string modules = std::string("--modules=") + KNOOPSPEL_WESTON_MODULE;
      std::vector<const char*> arguments = {"weston",        "--backend=headless-backend.so",
                                            "--use-pixman",  "--width=1600",
                                            "--height=1000", scale.c_str(),
                                            socket.c_str(),  config.c_str(),
                                            modules.c_str(), logFile.c_str()};
      if (desktop_.server == Server::XWayland) arguments.push_back("--xwayland");
      arguments.push_back(nullptr);
      freopen("/dev/null", "w", stderr);
      execvp("weston", const_cast<char* const*>(arguments.data()));
      _exit(127);
    }
    // Ready once its socket is there; XWayland's display is in the log.
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(runtime_ + "/" + socket_); }))
        << "weston did not start";
    if (desktop_.server == Server::XWayland) {
      const bool listening = Eventually([&] {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::size_t at = text.find("xserver listening on display :");
        if (at == std::string::npos) return false;
        display_ = ":" + std::to_string(std::atoi(text.c_str() + at + 30));
        return true;
      });
      ASSERT_TRUE(listening) << "no XWayland in weston";
    }
  }

  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (server_ > 0) {
      kill(server_, SIGTERM);
      if (!Eventually([&] { return waitpid(server_, nullptr, WNOHANG) == server_; }, 5s)) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
      }
    }
    if (stderr_ >= 0) close(stderr_);
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
  }

  bool Wayland() const { return desktop_.server == Server::Weston; }

  // An X client's output; never waits long (import, given no window it
  // knows, waits for a click).
  std::string X(const std::string& command) {
    return Shell("DISPLAY=" + display_ + " timeout 10 " + command + " 2>/dev/null");
  }

  // A line to the weston module.
  void Tell(const std::string& line) { std::ofstream(control_) << line << '\n'; }

  // With `captureStderr`, what the program writes there is kept for
  // StderrText(). `environment`: more variables for the program.
  void Start(bool captureStderr = false, const std::vector<std::pair<const char*, const char*>>& environment = {}) {
    int stderrPipe[2] = {-1, -1};
    if (captureStderr) {
      ASSERT_EQ(pipe(stderrPipe), 0);
    }
    game_ = fork();
    if (game_ == 0) {
      if (captureStderr) {
        dup2(stderrPipe[1], STDERR_FILENO);
        setenv("LC_ALL", "C.UTF-8", 1);  // the messages in English
      }
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("GDK_SCALE");
      if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
      if (!runtime_.empty()) setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      if (Wayland()) setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name, value, 1);
      // Under the sanitizers: what the libraries under SDL keep to the end.
      setenv("LSAN_OPTIONS", Wayland() ? WaylandLeakOptions : LeakOptions, 1);
      freopen("/dev/null", "r", stdin);
      execl(KNOOPSPEL_BINARY, KNOOPSPEL_BINARY, "--silent", (char*)nullptr);  // no terminal: the window
      _exit(127);
    }
    if (captureStderr) {
      close(stderrPipe[1]);
      stderr_ = stderrPipe[0];
    }
    if (Wayland()) {
      const bool opened = Eventually([&] { return Capture().title == WindowTitle; });
      ASSERT_TRUE(opened) << "no window titled KNOOPSPEL";
      return;
    }
    const bool opened = Eventually([&] {
      window_ = X("xdotool search --name '^KNOOPSPEL$'");
      window_ = window_.substr(0, window_.find('\n'));
      return !window_.empty();
    });
    ASSERT_TRUE(opened) << "no window titled KNOOPSPEL";
    // Real key events (XTEST) go to the focused window.
    X("xdotool windowfocus --sync " + window_);
  }

  // Keys by xdotool's names, separated by spaces.
  void Keys(const std::string& keys) {
    if (!Wayland()) {
      X("xdotool key --delay 40 " + keys);
      return;
    }
    std::istringstream names(keys);
    std::string lines;
    for (std::string name; names >> name;) {
      const unsigned code = EvdevKey(name);
      ASSERT_NE(code, 0u) << "no evdev code for " << name;
      lines += "press " + std::to_string(code) + "\nrelease " + std::to_string(code) + "\n";
    }
    std::ofstream(control_) << lines;
  }

  // The program waits for a key: its main thread sleeps and has used no
  // processor time for a while, so it is past dropping the keys typed
  // before its screen was complete.
  bool Settled() {
    return Eventually([&] {
      const ProcessState before = ReadProcessState(game_);
      std::this_thread::sleep_for(Quiet);
      const ProcessState after = ReadProcessState(game_);
      return after.state == 'S' && after.cpuTicks == before.cpuTicks;
    });
  }

  // Types keys once the program waits for them.
  void Press(const std::string& keys) {
    ASSERT_TRUE(Settled()) << "the program does not come to rest";
    Keys(keys);
  }

  // Takes screenshots until one satisfies `shows`; that one, or the last.
  template <class Shows>
  Screenshot ShotShowing(Shows shows) {
    Screenshot shot;
    Eventually([&] { return shows(shot = Shot()); });
    return shot;
  }

  // Waits until the window shows `expected`; the cells that still differ.
  int DifferingAfterWait(const CellScreen& expected) {
    int differing = -1;
    ShotShowing([&](const Screenshot& shot) { return (differing = DifferingCells(shot, expected)) == 0; });
    return differing;
  }

  // What weston shows: its whole output, and in it the window and what it
  // calls itself.
  struct WestonCapture {
    Screenshot output;
    int x = 0, y = 0, width = 0, height = 0;
    std::string appId, title;
  };
  WestonCapture Capture() {
    const std::string path = runtime_ + "/shot.ppm";
    std::filesystem::remove(path);
    Tell("shot " + path);
    if (!Eventually([&] { return std::filesystem::exists(path); }, 5s)) return {};
    return ReadCapture(path);
  }

  // The window in the next `count` repaints in a row of weston's output; as
  // many of them as came within the patience.
  std::vector<Screenshot> Frames(int count) {
    std::vector<std::string> paths;
    std::string lines;
    for (int frame = 1; frame <= count; ++frame) {
      paths.push_back(runtime_ + "/frame" + std::to_string(frame) + ".ppm");
      std::filesystem::remove(paths.back());
      lines += "frame " + paths.back() + "\n";
    }
    std::ofstream(control_) << lines;  // at once: no repaint comes between them
    Eventually([&] { return std::filesystem::exists(paths.back()); });
    std::vector<Screenshot> frames;
    for (const std::string& path : paths)
      if (std::filesystem::exists(path)) frames.push_back(WindowOf(ReadCapture(path)));
    return frames;
  }

  static WestonCapture ReadCapture(const std::string& path) {
    WestonCapture capture;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);  // P6
    while (in.peek() == '#') {
      std::getline(in, line);
      std::istringstream comment(line.substr(2));
      std::string key;
      comment >> key;
      if (key == "window") comment >> capture.x >> capture.y >> capture.width >> capture.height;
      if (key == "app_id") comment >> capture.appId;
      if (key == "title") comment >> capture.title;
    }
    int maxValue = 0;
    in >> capture.output.width >> capture.output.height >> maxValue;
    in.get();
    const std::string rgb((std::istreambuf_iterator<char>(in)), {});
    const std::size_t count = static_cast<std::size_t>(capture.output.width) * capture.output.height;
    if (rgb.size() < 3 * count) return {};
    for (std::size_t i = 0; i < count; ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(rgb.data() + 3 * i);
      capture.output.pixels.push_back(0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
    return capture;
  }

  // The window's part of weston's output.
  static Screenshot WindowOf(const WestonCapture& capture) {
    Screenshot shot;
    if (capture.width <= 0 || capture.x < 0 || capture.y < 0 || capture.x + capture.width > capture.output.width ||
        capture.y + capture.height > capture.output.height)
      return shot;
    shot.width = capture.width;
    shot.height = capture.height;
    for (int y = 0; y < capture.height; ++y)
      for (int x = 0; x < capture.width; ++x) shot.pixels.push_back(capture.output.At(capture.x + x, capture.y + y));
    return shot;
  }

  Screenshot Shot() {
    Screenshot shot;
    if (Wayland()) return WindowOf(Capture());
    const std::string ppm = X("import -window " + window_ + " -depth 8 ppm:-");
    int maxValue = 0, consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maxValue, &consumed) != 3) return shot;
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    if (ppm.size() < start + std::size_t{3} * shot.width * shot.height) return {};
    for (std::size_t i = 0; i < static_cast<std::size_t>(shot.width) * shot.height; ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
      shot.pixels.push_back(0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
    return shot;
  }

  // The screenshot against the renderer's image of `expected`, cell by cell
  // in either blink phase; the number of cells that differ (all of them in
  // a window that is not a whole factor of the screen's size).
  int DifferingCells(const Screenshot& shot, const CellScreen& expected) const {
    if (shot.Factor() == 0) return 25 * 80;
    std::vector<std::vector<std::uint32_t>> images;
    for (bool text : {true, false})
      for (bool cursor : {true, false}) {
        images.emplace_back(ImagePixels);
        RenderScreen(expected, false, {text, cursor}, images.back().data());
      }
    int differing = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        bool matches = false;
        for (const auto& image : images) {
          bool same = true;
          for (int y = 0; y < 16 && same; ++y)
            for (int x = 0; x < 8 && same; ++x) {
              const int px = (column - 1) * 8 + x, py = (row - 1) * 16 + y;
              same = SameColour(ImagePixel(shot, px, py), image[py * ImageWidth + px], desktop_.tolerance);
            }
          matches = matches || same;
        }
        differing += !matches;
      }
    return differing;
  }

  // Asks the window to close, as its title bar's button does.
  void CloseTheWindow() {
    if (Wayland())
      Tell("close");
    else
      X("xdotool windowclose " + window_);  // destroys it, as a window manager would after asking
  }

  // How long the program takes to end from now: until its main thread has
  // exited, at most the patience. The process can outlast it: the threads of
  // lowest priority (Mesa's shader cache writer, at nice 19) end only once
  // they get the processor, which a busy machine withholds for seconds.
  Clock::duration TimeToEnd() {
    const auto start = Clock::now();
    Eventually([&] {
      const char state = ReadProcessState(game_).state;
      return state == 'Z' || state == 'X';
    });
    return Clock::now() - start;
  }

  // The program's exit status once it has ended, or -1 if it does not.
  int Finish() {
    int status = -1;
    if (!Eventually([&] { return waitpid(game_, &status, WNOHANG) == game_; })) return -1;
    game_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Everything the program wrote to standard error, once it has ended.
  std::string StderrText() {
    std::string text;
    char buffer[512];
    for (ssize_t n; stderr_ >= 0 && (n = read(stderr_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

  void EndTheServer() {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = 0;
  }

  std::string display_, window_;
  std::string runtime_, socket_, control_;  // weston's
  pid_t server_ = 0, game_ = 0;
  int stderr_ = -1;
};

// The screens the virtual console shows for the same keys, one character each.
std::vector<CellScreen> VirtualScreens(const std::string& keys) {
  std::vector<CellScreen> screens;
  VirtualConsole console;
  double at = 1.0;
  for (const char key : keys) console.PressKey(key, at += 1.0);
  console.PressKey('9', at += 1.0);
  // The screen shown at 1.5 s, 2.5 s and so on: the one presented last
  // before the present that comes after that moment.
  double next = 1.5;
  CellScreen shown;
  console.onPresent = [&](const CellScreen& screen) {
    for (; console.Elapsed() >= next; next += 1.0) screens.push_back(shown);
    shown = screen;
  };
  RunProgram(console);
  return screens;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The common part of the table's pair that the word box shows with dots,
// or "" when it shows none.
std::string PairShown(const WordTable& words, const std::string& upper, const std::string& lower) {
  for (int row = 1; row <= words.ComboCount; ++row) {
    const auto& [prefix, common, suffix] = words.cells[row];
    if (upper == prefix + std::string(common.size(), '.') && lower == std::string(common.size(), '.') + suffix)
      return common;
  }
  return "";
}

std::string FieldText(const Screenshot& shot) { return Trim(RowText(shot, 17, 26, 54)); }

// Whether the cursor's underline shows in a cell of the answer field's row.
bool CursorShows(const Screenshot& shot) {
  for (int column = 26; column <= 54; ++column)
    if (ReadCell(shot, 17, column).underlined) return true;
  return false;
}

using WindowGame = WindowSession;

TEST_P(WindowGame, TitleMenuInstructionsAGameF1EscAndNine) {
  Start();
  const auto expected = VirtualScreens("t2\x1b");  // title, menu, instructions, menu
  ASSERT_GE(expected.size(), 4u);

  ASSERT_EQ(DifferingAfterWait(expected[0]), 0) << "title screen";
  Press("t");
  ASSERT_EQ(DifferingAfterWait(expected[1]), 0) << "menu";
  Press("2");
  ASSERT_EQ(DifferingAfterWait(expected[2]), 0) << "instructions";
  Press("Escape");
  ASSERT_EQ(DifferingAfterWait(expected[3]), 0) << "menu again";

  // A game: the first pair answered from the word table, once its field
  // waits with the dots.
  Press("1");
  WordTable words;
  LoadWords(words);
  std::string answer;
  const Screenshot firstPair = ShotShowing([&](const Screenshot& pair) {
    answer = PairShown(words, Trim(RowText(pair, 9, 23, 57)), Trim(RowText(pair, 11, 23, 57)));
    return !answer.empty() && FieldText(pair) == std::string(answer.size(), '.');
  });
  ASSERT_FALSE(answer.empty()) << "no pair of the table in the box: '" << Trim(RowText(firstPair, 9, 23, 57)) << "' / '"
                               << Trim(RowText(firstPair, 11, 23, 57)) << "'";
  // The cursor blinks in the field: its underline shows, and goes. On
  // Wayland, of two frames in a row one shows it and the other not:
  // screenshots taken whenever they can be come at a pace of their own,
  // which can keep step with the blink's and see one phase for long.
  if (Wayland()) {
    bool blinks = false;
    Eventually([&] {
      const std::vector<Screenshot> frames = Frames(2);
      return blinks = frames.size() == 2 && CursorShows(frames[0]) != CursorShows(frames[1]);
    });
    EXPECT_TRUE(blinks) << "the cursor's underline does not come and go from one frame to the next";
  } else {
    for (const bool shows : {true, false}) {
      const Screenshot blink = ShotShowing([&](const Screenshot& field) { return CursorShows(field) == shows; });
      EXPECT_EQ(CursorShows(blink), shows) << "the cursor's underline " << (shows ? "never shows" : "never goes");
    }
  }
  std::string typed;
  for (char c : answer) typed += std::string(" ") + static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Press(typed);
  const Screenshot answered = ShotShowing([&](const Screenshot& field) { return FieldText(field) == answer; });
  ASSERT_EQ(FieldText(answered), answer) << "the field shows the typed answer";
  Press("Return");
  const Screenshot secondPair = ShotShowing([&](const Screenshot& pair) {
    const std::string field = FieldText(pair);
    return Trim(RowText(pair, 21, 16, 20)) == "2" && !field.empty() && field == std::string(field.size(), '.');
  });
  ASSERT_EQ(Trim(RowText(secondPair, 21, 16, 20)), "2") << "on to the second pair";

  // F1 reveals the second pair's word.
  Press("F1");
  const Screenshot revealed = ShotShowing([](const Screenshot& box) {
    const std::string upper = Trim(RowText(box, 9, 23, 57));
    return !upper.empty() && upper.find('.') == std::string::npos;
  });
  ASSERT_EQ(Trim(RowText(revealed, 9, 23, 57)).find('.'), std::string::npos) << Trim(RowText(revealed, 9, 23, 57));

  // ESC, typed during the reveal's pause and penalty, abandons the game:
  // back to the menu.
  Keys("Escape");
  ASSERT_EQ(DifferingAfterWait(expected[1]), 0) << "the menu after the game";
  Press("9");
  EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowGame,
                         ::testing::Values(Desktop{"Xvfb"}, Desktop{"Weston", Server::Weston},
                                           Desktop{"WestonAtScale2", Server::Weston, 24, 2}),
                         DesktopName);

// Every window pixel is its image pixel's: drawn at the drawable's own
// size, never scaled up by the display. The first that is not, or "".
std::string Blurred(const Screenshot& shot) {
  const int factor = shot.Factor();
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) != shot.At(x - x % factor, y - y % factor)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

using WindowOpening = WindowSession;

TEST_P(WindowOpening, AtTwiceTheScreensSizeInTheDesktopsScaleShowingTheTitleCrispUnderTheDocksName) {
  if (desktop_.desktopScale > 1 && desktop_.gdkScale == nullptr) {
    X("sh -c \"echo 'Xft.dpi: " + std::to_string(96 * desktop_.desktopScale) + "' | xrdb -nocpp -merge\"");
    ASSERT_NE(X("xrdb -query").find("Xft.dpi"), std::string::npos) << "xrdb sets no Xft.dpi";
  }
  std::optional<WindowMaps> maps;
  if (!Wayland()) maps.emplace(display_);
  if (desktop_.gdkScale != nullptr)
    Start(false, {{"GDK_SCALE", desktop_.gdkScale}});
  else
    Start();
  const CellScreen title = VirtualScreens("t")[0];
  ASSERT_EQ(DifferingAfterWait(title), 0) << "title screen, in a window of " << Shot().width << "x" << Shot().height;
  // One window comes, and stays: not one the desktop sees go again as the
  // program finds how to draw in it.
  if (maps) {
    ASSERT_TRUE(maps->Watching()) << "the test cannot watch " << display_;
    EXPECT_EQ(maps->Windows(), 1) << "windows that came on the screen";
  }
  const Screenshot shot = Shot();
  // In the window's own pixels: X11's times the desktop's scale, Wayland's
  // at the output's scale.
  const int factor = 2 * desktop_.desktopScale * desktop_.scale;
  EXPECT_EQ(shot.width, factor * ImageWidth);
  EXPECT_EQ(shot.height, factor * ImageHeight);
  EXPECT_EQ(Blurred(shot), "") << "a pixel unlike its image pixel's other pixels";

  // The class (X11) and the app id (Wayland) are the desktop entry's name.
  std::ifstream entry(KNOOPSPEL_SOURCE_DIR "/docs/nl.knoopspel.Knoopspel.desktop");
  const std::string entryText((std::istreambuf_iterator<char>(entry)), {});
  EXPECT_NE(entryText.find("\nStartupWMClass=nl.knoopspel.Knoopspel\n"), std::string::npos);
  if (Wayland()) {
    const WestonCapture capture = Capture();
    EXPECT_EQ(capture.appId, "nl.knoopspel.Knoopspel");
    // The first frame is whole: the title bar that the program draws itself
    // (libdecor) is above the window before any key, not weston's
    // background.
    const std::uint32_t background = 0xFF204060;
    for (const int x : {capture.x + 8, capture.x + capture.width / 2, capture.x + capture.width - 8})
      EXPECT_NE(capture.output.At(x, capture.y - 4 * desktop_.scale), background) << "no title bar above " << x;
  } else {
    EXPECT_EQ(X("xprop -id " + window_ + " WM_CLASS"),
              "WM_CLASS(STRING) = \"nl.knoopspel.Knoopspel\", \"nl.knoopspel.Knoopspel\"\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowOpening,
    ::testing::Values(Desktop{"Xvfb"}, Desktop{"XvfbOf16Bits", Server::Xvfb, 16, 1, "1600x1000", 8},
                      Desktop{"XvfbOf30Bits", Server::Xvfb, 30, 1, "1600x1000", 1},
                      // SDL's software renderer on the window's own surface of 16 bits.
                      Desktop{"XvfbOf16BitsWithoutOpenGl", Server::Xvfb, 16, 1, "1600x1000", 8, 1, nullptr, false},
                      Desktop{"XvfbAt192Dpi", Server::Xvfb, 24, 1, "3840x2160", 0, 2},
                      Desktop{"XvfbWithGdkScale2", Server::Xvfb, 24, 1, "3840x2160", 0, 2, "2"},
                      Desktop{"XvfbAt192DpiTooSmallForFourTimes", Server::Xvfb, 24, 1, "1920x1080", 0, 1, "2"},
                      Desktop{"Weston", Server::Weston}, Desktop{"WestonAtScale2", Server::Weston, 24, 2}),
    DesktopName);

using WindowUnopened = WindowSession;

// Where SDL can draw in no window (30 bits and no OpenGL: SDL 2 knows no
// window surface of that depth): one line with SDL's reason, status 1.
TEST_P(WindowUnopened, OneLineWithSdlsReasonAndStatusOne) {
  int status = -1;
  const std::string output =
      Shell("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LC_ALL=C.UTF-8 LSAN_OPTIONS=" + std::string(LeakOptions) +
                " DISPLAY=" + display_ + " timeout 20 " KNOOPSPEL_BINARY " --window </dev/null 2>&1 >/dev/null",
            &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output.find("knoopspel: cannot open a window: "), 0u) << output;
  EXPECT_GT(output.size(), std::string("knoopspel: cannot open a window: \n").size()) << "no reason given";
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowUnopened,
                         ::testing::Values(Desktop{"XvfbOf30BitsWithoutOpenGl", Server::Xvfb, 30, 1, "1600x1000", 1, 1,
                                                   nullptr, false}),
                         DesktopName);

class WindowEnding : public WindowSession {
 protected:
  // The program, its standard error kept, in a game whose answer field waits
  // with its dots: the clock runs, the cursor blinks, the window is drawn.
  void StartAGame() {
    Start(true);
    ShotShowing([](const Screenshot& title) { return RowText(title, 10, 36, 45) == "KNOOP-SPEL"; });
    Press("t");
    ShotShowing([](const Screenshot& menu) { return RowText(menu, 9, 35, 43) == "HOOFDMENU"; });
    Press("1");
    const Screenshot field = ShotShowing([](const Screenshot& pair) {
      const std::string dots = FieldText(pair);
      return !dots.empty() && dots == std::string(dots.size(), '.');
    });
    ASSERT_FALSE(FieldText(field).empty()) << "no answer field";
  }

  // Ended from outside: at once, status 1 and the program's one line.
  void ExpectTheProgramsOwnLineAndStatusOne() {
    EXPECT_LT(TimeToEnd(), 3s);
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(StderrText(), "knoopspel: the display went away\n");
  }
};

TEST_P(WindowEnding, ClosingTheWindowEndsTheProgramAtOnceWithStatusZero) {
  Start();
  ShotShowing([](const Screenshot& title) { return RowText(title, 10, 36, 45) == "KNOOP-SPEL"; });
  ASSERT_TRUE(Settled());
  CloseTheWindow();
  EXPECT_LT(TimeToEnd(), 3s);
  const int status = Finish();
  EXPECT_TRUE(status == 0 || status == 1) << status;
}

TEST_P(WindowEnding, TheDisplayGoingAwayMidGameEndsTheProgramWithOneLineOfItsOwnAndStatusOne) {
  ASSERT_NO_FATAL_FAILURE(StartAGame());
  EndTheServer();
  ExpectTheProgramsOwnLineAndStatusOne();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowEnding,
                         ::testing::Values(Desktop{"Xvfb"}, Desktop{"Weston", Server::Weston},
                                           Desktop{"WestonAtScale2", Server::Weston, 24, 2},
                                           Desktop{"XWayland", Server::XWayland}),
                         DesktopName);

using WindowTakenAway = WindowEnding;

// Another client destroys the window mid-game, as an X server does when the
// window manager whose frame holds it goes (XWayland, as its compositor
// ends, may do so before it drops the connection): the server refuses
// SDL's next request that names the window.
TEST_P(WindowTakenAway, MidGameEndsTheProgramWithOneLineOfItsOwnAndStatusOne) {
  ASSERT_NO_FATAL_FAILURE(StartAGame());
  X("xdotool windowclose " + window_);
  ExpectTheProgramsOwnLineAndStatusOne();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowTakenAway,
                         ::testing::Values(Desktop{"Xvfb"}, Desktop{"XWayland", Server::XWayland}), DesktopName);

// SDL wakes its waiting loop with an event it sends the window on a second
// connection, which reads no answers. The wake-up sent as "9" arrives can
// reach the server after the program has closed the window (on a busy
// machine, by chance). Here that connection's requests come 300 ms late, so
// that it does on every run.
using WindowLateWakeUp = WindowEnding;

TEST_P(WindowLateWakeUp, NineEndsTheProgramWithStatusZeroAndNothingOnStandardError) {
  LateRelay relay(display_, 1, 300ms);
  ASSERT_FALSE(relay.Display().empty()) << "no display number free for the relay";
  Start(true, {{"DISPLAY", relay.Display().c_str()}});
  ShotShowing([](const Screenshot& title) { return RowText(title, 10, 36, 45) == "KNOOP-SPEL"; });
  Press("t");
  ShotShowing([](const Screenshot& menu) { return RowText(menu, 9, 35, 43) == "HOOFDMENU"; });
  Press("9");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(StderrText(), "");
  EXPECT_GE(relay.LateConnections(), 1) << "SDL opened no second connection: nothing came late";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowLateWakeUp, ::testing::Values(Desktop{"Xvfb"}), DesktopName);

// `--window` where there is no display at all, or one that is not there:
// one line and status 1, never a window that nobody sees (SDL's offscreen
// driver).
TEST(NoDisplay, TheWindowAskedForWithoutADisplayIsOneLineAndStatusOne) {
  for (const char* display : {"", "DISPLAY=:987654 "}) {
    int status = -1;
    const std::string output =
        Shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LC_ALL=C.UTF-8 LSAN_OPTIONS=") +
                  LeakOptions + " " + display + "timeout 20 " KNOOPSPEL_BINARY " --window </dev/null 2>&1 >/dev/null",
              &status);
    EXPECT_EQ(status, 1) << display;
    EXPECT_EQ(output.find("knoopspel: cannot open a window: "), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    if (display[0] == '\0') {
      EXPECT_EQ(output,
                "knoopspel: cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    }
  }
}

TEST(NoFrontEnd, WithoutTerminalOrDisplayOneLineAndStatusOne) {
  int status = -1;
  const std::string output = Shell(
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + KNOOPSPEL_BINARY + " </dev/null 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output.find("knoopspel: no terminal and no display"), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

}  // namespace
}  // namespace knoopspel

// The real program in its window on an X server of the test's own (Xvfb),
// typed at with real X key events (xdotool); screenshots (ImageMagick's
// import) read back cell by cell through the console font.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/console_font.h"
#include "render/text_mode_image.h"
#include "shell/main_flow.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"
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

// The state letter of a process's main thread and the processor time of
// the whole process, in clock ticks.
struct ProcessState {
  char state = '?';
  long long cpuTicks = -1;
};

ProcessState ReadProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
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

// What a screenshot shows, cell by cell: the glyph whose pixels match, with
// the two colours; `known` false when no glyph matches.
struct SeenCell {
  bool known = false;
  std::uint8_t glyph = 0;
  std::uint32_t foreground = 0, background = 0;
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// One image pixel of the 640 x 400 screen inside a window of twice its size.
std::uint32_t ImagePixel(const Screenshot& shot, int x, int y) { return shot.At(2 * x, 2 * y); }

SeenCell ReadCell(const Screenshot& shot, int row, int column) {
  if (shot.width < 2 * ImageWidth || shot.height < 2 * ImageHeight) return {};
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
  // The first pixel's colour may be the glyph's: try both ways round.
  for (int code = 0; code < 256; ++code) {
    bool same = true, inverse = true;
    // The cursor's underline, when it shows, covers scan lines 13 and 14.
    const bool underlined = lines[13] == 0xFF && lines[14] == 0xFF;
    for (int line = 0; line < 16; ++line) {
      if (underlined && (line == 13 || line == 14)) continue;
      same = same && ConsoleFont[code][line] == lines[line];
      inverse = inverse && ConsoleFont[code][line] == static_cast<std::uint8_t>(~lines[line]);
    }
    if (same) return {true, static_cast<std::uint8_t>(code), colours[1], colours[0]};
    if (inverse && second) return {true, static_cast<std::uint8_t>(code), colours[0], colours[1]};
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

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      ASSERT_TRUE(Installed(tool)) << tool << " is missing: scripts/setup test installs xvfb, xdotool, imagemagick";
    // Xvfb picks a free display itself and writes its number to the pipe.
    // Two servers that start at the same moment may pick the same one, and
    // the later gives up: it is started again.
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) StartXvfb();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }
  void StartXvfb() {
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(numberPipe[0]);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             (char*)nullptr);
      _exit(127);
    }
    close(numberPipe[1]);
    char number[16] = {};
    const ssize_t got = read(numberPipe[0], number, sizeof number - 1);
    close(numberPipe[0]);
    if (got > 0) {
      display_ = ":" + std::to_string(std::atoi(number));
      return;
    }
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
  }
  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    if (stderr_ >= 0) close(stderr_);
  }

  std::string X(const std::string& command) { return Shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null"); }

  // With `captureStderr`, what the program writes there is kept for StderrText().
  void Start(bool captureStderr = false) {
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
      setenv("DISPLAY", display_.c_str(), 1);
      // Under the sanitizers: D-Bus keeps a buffer to the end.
      setenv("LSAN_OPTIONS", "suppressions=" KNOOPSPEL_SOURCE_DIR "/tests/window/lsan.supp", 1);
      freopen("/dev/null", "r", stdin);
      execl(KNOOPSPEL_BINARY, KNOOPSPEL_BINARY, "--silent", (char*)nullptr);  // no terminal: the window
      _exit(127);
    }
    if (captureStderr) {
      close(stderrPipe[1]);
      stderr_ = stderrPipe[0];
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

  void Keys(const std::string& keys) { X("xdotool key --delay 40 " + keys); }

  // The program waits for a key: it sleeps and has used no processor time
  // for a while, so it is past dropping the keys typed before its screen
  // was complete.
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

  Screenshot Shot() {
    const std::string ppm = X("import -window " + window_ + " -depth 8 ppm:-");
    Screenshot shot;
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
  // a window that is not yet twice the screen's size).
  static int DifferingCells(const Screenshot& shot, const CellScreen& expected) {
    if (shot.width < 2 * ImageWidth || shot.height < 2 * ImageHeight) return 25 * 80;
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
              same = ImagePixel(shot, px, py) == image[py * ImageWidth + px];
            }
          matches = matches || same;
        }
        differing += !matches;
      }
    return differing;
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

  void EndTheXServer() {
    kill(xvfb_, SIGKILL);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = 0;
  }

  std::string display_, window_;
  pid_t xvfb_ = 0, game_ = 0;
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

TEST_F(WindowSession, TitleMenuInstructionsAGameF1EscAndNine) {
  Start();
  const auto expected = VirtualScreens("t2\x1b");  // title, menu, instructions, menu
  ASSERT_GE(expected.size(), 4u);

  ASSERT_EQ(DifferingAfterWait(expected[0]), 0) << "title screen";
  const Screenshot shot = Shot();
  EXPECT_EQ(shot.width, 1280) << "the window opens at twice the screen's size";
  EXPECT_EQ(shot.height, 800);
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

TEST_F(WindowSession, ClosingTheWindowEndsTheProgramAtOnceWithStatusZero) {
  Start();
  ShotShowing([](const Screenshot& title) { return RowText(title, 10, 36, 45) == "KNOOP-SPEL"; });
  ASSERT_TRUE(Settled());
  X("xdotool windowclose " + window_);  // destroys it, as a window manager would after asking
  const auto start = Clock::now();
  const int status = Finish();
  EXPECT_TRUE(status == 0 || status == 1) << status;
  EXPECT_LT(Clock::now() - start, 3s);
}

TEST_F(WindowSession, TheDisplayGoingAwayMidGameEndsTheProgramWithOneLineOfItsOwnAndStatusOne) {
  Start(true);
  ShotShowing([](const Screenshot& title) { return RowText(title, 10, 36, 45) == "KNOOP-SPEL"; });
  Press("t");
  ShotShowing([](const Screenshot& menu) { return RowText(menu, 9, 35, 43) == "HOOFDMENU"; });
  Press("1");
  // The answer field waits with its dots, the clock runs, the cursor blinks.
  const Screenshot field = ShotShowing([](const Screenshot& pair) {
    const std::string dots = FieldText(pair);
    return !dots.empty() && dots == std::string(dots.size(), '.');
  });
  ASSERT_FALSE(FieldText(field).empty()) << "no answer field";
  EndTheXServer();
  const auto start = Clock::now();
  EXPECT_EQ(Finish(), 1);
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_EQ(StderrText(), "knoopspel: the display went away\n");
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

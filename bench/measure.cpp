// Figures of the real program on a pseudo-terminal, run by bench/measure:
// start-up time, bytes per screen, idle CPU on every waiting screen, the
// answer field's echo time and clock cost, peak memory, and how the game
// clock keeps time over a minute. Beside the floor, in the same run: a bare
// curses program showing the same title and then a clock (start to the
// title, the title's bytes, the idle answer field), and /bin/true
// (--version).
//   measure BINARY --floor FLOOR_TERMINAL TITLE.CELLS [--quick] [--sound]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_figures.h"
#include "pty_terminal.h"

namespace {

using namespace knoopspel::e2e;
using namespace knoopspel::bench;
using namespace std::chrono_literals;

constexpr milliseconds Patience = 5000ms;
constexpr milliseconds Settle = 50ms;
constexpr int StartRuns = 41;
constexpr int VersionRuns = 201;
constexpr int EchoLetters = 20;

struct Options {
  std::string binary;
  std::string floorProgram, floorCells;  // the bare curses program and the title it shows
  bool quick = false;                    // without the minute of clock keeping
  bool sound = false;                    // without --silent: SDL's device (or its dummy driver) runs too
};

// Write calls the program has made so far.
long long WriteCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("syscw:")) return std::stoll(line.substr(6));
  return -1;
}

int SharedObjects(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> objects;
  for (std::string line; std::getline(in, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) objects.insert(line.substr(slash));
  }
  return static_cast<int>(objects.size());
}

bool ShowsTitle(const PtyTerminal& t) {
  return t.Text(10, 36, 10) == "KNOOP-SPEL" && t.Text(15, 26, 30) == "Druk op een willekeurige toets" &&
         t.Text(23, 79, 1) == "▓" && t.Text(17, 65, 1) == "╝";
}
bool ShowsMenu(const PtyTerminal& t) {
  return t.Text(9, 35, 9) == "HOOFDMENU" && t.Text(17, 33, 13) == "Maak Uw keuze" && t.Text(23, 79, 1) == "▓";
}
bool ShowsInstructions(const PtyTerminal& t) {
  return t.Text(6, 5, 11) == "INSTRUKTIES" && t.Text(24, 7, 20) == "Terug naar hoofdmenu";
}
bool ShowsAnswerField(const PtyTerminal& t) {
  return t.Text(21, 60, 11) == "Tijd......:" && t.Text(24, 79, 1) == "▒" && t.CursorVisible() && t.CursorRow() == 17;
}
int TotalTime(const PtyTerminal& t) { return std::atoi(t.Text(21, 71, 5).c_str()); }

// A screen that did not come. Thrown, so that the programs started so far
// are ended on the way out.
struct GaveUp : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void GiveUp(const PtyTerminal& t, const std::string& what) {
  throw GaveUp(what + " did not appear\n" + t.ScreenText());
}

Launch ProgramLaunch(const Options& options) {
  Launch launch;
  launch.binary = options.binary;
  if (!options.sound) launch.arguments = {"--silent"};
  return launch;
}

Launch FloorLaunch(const Options& options) {
  Launch launch;
  launch.binary = options.floorProgram;
  launch.arguments = {options.floorCells};
  return launch;
}

// Waits for a screen and for the program to go quiet after drawing it.
void AwaitScreen(PtyTerminal& t, bool (*shows)(const PtyTerminal&), const std::string& what) {
  if (!t.WaitUntil([&] { return shows(t); }, Patience) || !t.WaitForQuiet(Settle, Patience)) GiveUp(t, what);
}

// Bytes written while the screens stay idle for `length`; the terminals are
// read in turn.
std::size_t IdleBytes(const std::vector<PtyTerminal*>& terminals, Clock::duration length) {
  std::size_t before = 0;
  for (const PtyTerminal* t : terminals) before += t->BytesReceived();
  const Clock::time_point end = Clock::now() + length;
  while (Clock::now() < end)
    for (PtyTerminal* t : terminals) t->Pump(5ms);
  std::size_t after = 0;
  for (const PtyTerminal* t : terminals) after += t->BytesReceived();
  return after - before;
}
std::size_t IdleBytes(PtyTerminal& t, Clock::duration length) { return IdleBytes({&t}, length); }

// Share of one core used, and wake-ups a second, of each terminal's program
// over the same 5 seconds.
std::vector<Idle> IdleFigures(const std::vector<PtyTerminal*>& terminals) {
  std::vector<Usage> before;
  before.reserve(terminals.size());
  for (const PtyTerminal* t : terminals) before.push_back(UsageOf(t->Pid()));
  const Clock::time_point start = Clock::now();
  IdleBytes(terminals, 5s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<Idle> figures;
  figures.reserve(terminals.size());
  for (std::size_t i = 0; i < terminals.size(); ++i)
    figures.push_back(IdleBetween(before[i], UsageOf(terminals[i]->Pid()), seconds));
  return figures;
}

// The wake-ups of the main thread, which polls the keyboard, are what the
// goal is about; the sound's thread wakes for the tones (the clock's click).
void IdleRows(PtyTerminal& t, const std::string& where, const std::string& wakeGoal = "goal 0") {
  const Idle idle = IdleFigures({&t})[0];
  Row("idle CPU " + where + ", 5 s", Format("%.3f %%", idle.cpuPercent), "goal < 1 %");
  Row("wake-ups a second " + where, Format("%.1f", idle.wakeUpsPerSecond),
      idle.threadsEnded ? Format("%.0f thread(s) ended meanwhile, left out", idle.threadsEnded) : "");
  Row("  of them the keyboard's thread", Format("%.1f", idle.mainThreadWakeUpsPerSecond), wakeGoal);
}

// Runs `program` (with `argument`, if any) with its output thrown away;
// milliseconds to its end.
double RunMilliseconds(const std::string& program, const std::string& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {program, argument};
  char* argv[] = {words[0].data(), argument.empty() ? nullptr : words[1].data(), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return Milliseconds(Clock::now() - start);
}

struct StartTimes {
  double firstByte, title;
};
StartTimes TitleMilliseconds(const Launch& launch) {
  PtyTerminal t(launch);
  if (!t.WaitUntil([&] { return ShowsTitle(t); }, Patience)) GiveUp(t, "the title screen of " + launch.binary);
  const StartTimes times{Milliseconds(t.FirstOutputAt() - t.StartedAt()),
                         Milliseconds(t.LastOutputAt() - t.StartedAt())};
  t.Signal(SIGTERM);
  t.WaitForExit(Patience);
  return times;
}

// The game and its floors in turn, so that both meet the machine as it is.
void MeasureStart(const Options& options) {
  std::vector<double> firstByte, title, floorFirstByte, floorTitle, version, floorVersion;
  for (int run = 0; run < StartRuns; ++run) {
    const StartTimes ours = TitleMilliseconds(ProgramLaunch(options));
    const StartTimes floor = TitleMilliseconds(FloorLaunch(options));
    firstByte.push_back(ours.firstByte);
    title.push_back(ours.title);
    floorFirstByte.push_back(floor.firstByte);
    floorTitle.push_back(floor.title);
  }
  // Without a terminal to set up the runs are short: many more of them.
  for (int run = 0; run < VersionRuns; ++run) {
    version.push_back(RunMilliseconds(options.binary, "--version"));
    floorVersion.push_back(RunMilliseconds("/bin/true", ""));
  }
  // The medians, and the fastest runs: what the start costs when nothing
  // else on the machine gets in its way.
  const std::string median = ", median of " + std::to_string(StartRuns);
  const std::string fastest = ", fastest of " + std::to_string(StartRuns);
  BesideHeading("floor");
  Beside("start to first byte" + median, "%.2f ms", SpreadOf(firstByte).median, SpreadOf(floorFirstByte).median);
  Beside("start to complete title screen" + median, "%.2f ms", SpreadOf(title).median, SpreadOf(floorTitle).median,
         "<= 1.0 (bare curses)");
  Beside("start to complete title screen" + fastest, "%.2f ms", SpreadOf(title).min, SpreadOf(floorTitle).min);
  const std::string versionRuns = std::to_string(VersionRuns);
  Beside("--version, median of " + versionRuns, "%.2f ms", SpreadOf(version).median, SpreadOf(floorVersion).median,
         "<= 1.5 (/bin/true)");
  Beside("--version, fastest of " + versionRuns, "%.2f ms", SpreadOf(version).min, SpreadOf(floorVersion).min);
}

bool ShowsFloorClock(const PtyTerminal& t) { return t.CursorVisible() && t.Text(21, 75, 1) == "0"; }

// Types letters into the field's first cell, one at a time, each cleared
// again with Ctrl+Y; the time from each key to its echo on the screen, and
// the bytes of the echo.
Spread MeasureEcho(PtyTerminal& t, double& bytesPerEcho) {
  const int column = t.CursorColumn();
  std::vector<double> times;
  std::size_t echoBytes = 0;
  for (int i = 0; i < EchoLetters; ++i) {
    const char letter = static_cast<char>('a' + i % 26);
    const std::string shown(1, static_cast<char>(letter - 'a' + 'A'));
    t.WaitForQuiet(5ms, Patience);
    const std::size_t before = t.BytesReceived();
    const Clock::time_point sent = Clock::now();
    t.Send(std::string(1, letter));
    if (!t.WaitUntil([&] { return t.Text(17, column, 1) == shown; }, Patience)) GiveUp(t, "the letter " + shown);
    times.push_back(Milliseconds(t.LastOutputAt() - sent));
    echoBytes += t.BytesReceived() - before;
    t.Send("\x19");
    if (!t.WaitUntil([&] { return t.Text(17, column, 1) == " "; }, Patience)) GiveUp(t, "the cleared field");
  }
  bytesPerEcho = double(echoBytes) / EchoLetters;
  return SpreadOf(times);
}

void MeasureSession(const Options& options) {
  PtyTerminal t(ProgramLaunch(options));
  AwaitScreen(t, ShowsTitle, "the title screen");
  const std::size_t titleBytes = t.BytesReceived();
  Row("bytes of the title screen", std::to_string(titleBytes));
  Row("bytes in the idle second after it", std::to_string(IdleBytes(t, 1s)), "goal 0");
  IdleRows(t, "at the title screen");
  Row("shared objects mapped", std::to_string(SharedObjects(t.Pid())), "the peers: 4");
  Row("peak memory at the title (VmHWM)", StatusField(t.Pid(), "VmHWM"), "goal <= 4 MB with --silent");

  std::size_t before = t.BytesReceived();
  t.Send(" ");
  AwaitScreen(t, ShowsMenu, "the main menu");
  Row("bytes of the main menu", std::to_string(t.BytesReceived() - before));
  Row("bytes in the idle second after it", std::to_string(IdleBytes(t, 1s)), "goal 0");
  IdleRows(t, "in the main menu");

  t.Send("2");
  AwaitScreen(t, ShowsInstructions, "the instructions");
  IdleRows(t, "at the instructions");
  t.Send("\x1b");
  AwaitScreen(t, ShowsMenu, "the main menu after ESC");

  before = t.BytesReceived();
  t.Send("1");
  AwaitScreen(t, ShowsAnswerField, "the answer field");
  Row("bytes of the game screen", std::to_string(t.BytesReceived() - before));
  // The bare curses program's title, then its clock, idle at the same time as the game's answer field.
  PtyTerminal floor(FloorLaunch(options));
  AwaitScreen(floor, ShowsTitle, "the floor's title screen");
  const std::size_t floorTitleBytes = floor.BytesReceived();
  floor.Send(" ");
  AwaitScreen(floor, ShowsFloorClock, "the floor's clock");
  const int timeBefore = TotalTime(t);
  before = t.BytesReceived();
  const long long writesBefore = WriteCalls(t.Pid());
  const std::vector<Idle> idle = IdleFigures({&t, &floor});
  const int steps = std::max(TotalTime(t) - timeBefore, 1);
  Row("bytes per clock step", Format("%.1f (%.0f steps in 5 s)", double(t.BytesReceived() - before) / steps, steps),
      "goal <= 25");
  Row("writes per presented frame (clock steps)", Format("%.2f", double(WriteCalls(t.Pid()) - writesBefore) / steps),
      "goal 1");
  BesideHeading("floor");
  Beside("bytes of the title screen", "%.0f", double(titleBytes), double(floorTitleBytes), "<= 2,000 bytes");
  Beside("idle CPU in the answer field (clock runs), 5 s", "%.4f %%", idle[0].cpuPercent, idle[1].cpuPercent, "<= 1.3");
  Beside("  wake-ups a second", "%.1f", idle[0].wakeUpsPerSecond, idle[1].wakeUpsPerSecond);
  Beside("  of them the keyboard's thread", "%.1f", idle[0].mainThreadWakeUpsPerSecond,
         idle[1].mainThreadWakeUpsPerSecond, "<= 2 a second");

  double bytesPerEcho = 0;
  const Spread echo = MeasureEcho(t, bytesPerEcho);
  Row("key to echo in the field, median of " + std::to_string(EchoLetters),
      Format("%.2f ms (%.2f-%.2f)", echo.median, echo.min, echo.max));
  Row("bytes per echoed key", Format("%.1f", bytesPerEcho), "goal <= 12");

  if (!options.quick) {
    const int start = TotalTime(t);
    IdleBytes(t, 60s);
    Row("TotalTime over 60 s of idle answer field", std::to_string(TotalTime(t) - start) + " s", "goal 60 or 61");
  }

  Row("peak memory (VmHWM)", StatusField(t.Pid(), "VmHWM"));
  t.Send("\x1b");
  AwaitScreen(t, ShowsMenu, "the main menu after the game");
  t.Send("9");
  const std::optional<int> status = t.WaitForExit(Patience);
  Row("end", status ? DescribeStatus(*status) : "still running");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows show as they are measured
  constexpr const char* usage = "usage: measure BINARY --floor FLOOR_TERMINAL TITLE.CELLS [--quick] [--sound]\n";
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--quick") {
      options.quick = true;
    } else if (argument == "--sound") {
      options.sound = true;
    } else if (argument == "--floor" && i + 2 < argc) {
      options.floorProgram = argv[++i];
      options.floorCells = argv[++i];
    } else if (options.binary.empty() && !argument.starts_with("-")) {
      options.binary = argument;
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (options.binary.empty() || options.floorProgram.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::printf("%s on an 80 x 25 pseudo-terminal, TERM=xterm-256color, C.UTF-8%s\n", options.binary.c_str(),
              options.sound ? "" : ", --silent");
  std::printf("the floor: %s, a bare curses program showing the same title, then a clock; /bin/true for --version\n",
              options.floorProgram.c_str());
  try {
    MeasureStart(options);
    MeasureSession(options);
  } catch (const GaveUp& problem) {
    std::fprintf(stderr, "measure: %s", problem.what());
    return 1;
  }
  return 0;
}

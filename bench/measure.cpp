// Figures of the real program on a pseudo-terminal, run by bench/measure:
// start-up time, bytes per screen, idle CPU on every waiting screen, the
// answer field's echo time and clock cost, peak memory, and how the game
// clock keeps time over a minute.
//   measure BINARY [--quick] [--sound]
#include <dirent.h>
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
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

using namespace knoopspel::e2e;
using namespace std::chrono_literals;

constexpr milliseconds Patience = 5000ms;
constexpr milliseconds Settle = 50ms;
constexpr int StartRuns = 9;
constexpr int EchoLetters = 20;

struct Options {
  std::string binary;
  bool quick = false;  // without the minute of clock keeping
  bool sound = false;  // without --silent: SDL's device (or its dummy driver) runs too
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void Row(const std::string& what, const std::string& figure, const std::string& goal = "") {
  std::printf("  %-46s %-26s %s\n", what.c_str(), figure.c_str(), goal.c_str());
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// User plus system time of the whole process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) utime = std::stoll(field);
    if (number == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name + ":")) return line.substr(name.size() + 1);
  return "?";
}

// Voluntary context switches of the program's threads (only of its main
// thread, the one that polls the keyboard, with `mainThreadOnly`): how often
// it went to sleep and was woken.
long long WakeUps(pid_t pid, bool mainThreadOnly = false) {
  long long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      if (mainThreadOnly && std::to_string(pid) != entry->d_name) continue;
      std::ifstream in(tasks + "/" + entry->d_name + "/status");
      for (std::string line; std::getline(in, line);)
        if (line.starts_with("voluntary_ctxt_switches:")) total += std::stoll(line.substr(24));
    }
    closedir(dir);
  }
  return total;
}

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

std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  return text;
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

[[noreturn]] void GiveUp(const PtyTerminal& t, const std::string& what) {
  std::fprintf(stderr, "measure: %s did not appear\n%s", what.c_str(), t.ScreenText().c_str());
  std::exit(1);
}

Launch ProgramLaunch(const Options& options) {
  Launch launch;
  launch.binary = options.binary;
  if (!options.sound) launch.arguments = {"--silent"};
  return launch;
}

// Waits for a screen and for the program to go quiet after drawing it.
void AwaitScreen(PtyTerminal& t, bool (*shows)(const PtyTerminal&), const std::string& what) {
  if (!t.WaitUntil([&] { return shows(t); }, Patience) || !t.WaitForQuiet(Settle, Patience)) GiveUp(t, what);
}

// Bytes written while the screen stays idle for `length`.
std::size_t IdleBytes(PtyTerminal& t, Clock::duration length) {
  const std::size_t before = t.BytesReceived();
  const Clock::time_point end = Clock::now() + length;
  while (Clock::now() < end) t.Pump(10ms);
  return t.BytesReceived() - before;
}

// Share of one core used, and wake-ups a second, while the screen stays
// idle for 5 seconds.
struct Idle {
  double cpuPercent;
  double wakeUpsPerSecond;
  double mainThreadWakeUpsPerSecond;
};
Idle IdleFigures(PtyTerminal& t) {
  const double before = CpuSeconds(t.Pid());
  const long long wakeUps = WakeUps(t.Pid());
  const long long mainThreadWakeUps = WakeUps(t.Pid(), true);
  const Clock::time_point start = Clock::now();
  IdleBytes(t, 5s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {100 * (CpuSeconds(t.Pid()) - before) / seconds, static_cast<double>(WakeUps(t.Pid()) - wakeUps) / seconds,
          static_cast<double>(WakeUps(t.Pid(), true) - mainThreadWakeUps) / seconds};
}

// The wake-ups of the main thread, which polls the keyboard, are what the
// goal is about; the sound's thread wakes for the tones (the clock's click).
void IdleRows(PtyTerminal& t, const std::string& where, const std::string& wakeGoal = "goal 0") {
  const Idle idle = IdleFigures(t);
  Row("idle CPU " + where + ", 5 s", Format("%.2f %%", idle.cpuPercent), "goal < 1 %");
  Row("wake-ups a second " + where, Format("%.1f", idle.wakeUpsPerSecond), "");
  Row("  of them the keyboard's thread", Format("%.1f", idle.mainThreadWakeUpsPerSecond), wakeGoal);
}

// Runs `binary --version` with its output thrown away; milliseconds to its end.
double VersionMilliseconds(const std::string& binary) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {binary, "--version"};
  char* argv[] = {words[0].data(), words[1].data(), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return Milliseconds(Clock::now() - start);
}

void MeasureStart(const Options& options) {
  std::vector<double> toFirstByte, toTitle;
  for (int run = 0; run < StartRuns; ++run) {
    PtyTerminal t(ProgramLaunch(options));
    if (!t.WaitUntil([&] { return ShowsTitle(t); }, Patience)) GiveUp(t, "the title screen");
    toFirstByte.push_back(Milliseconds(t.FirstOutputAt() - t.StartedAt()));
    toTitle.push_back(Milliseconds(t.LastOutputAt() - t.StartedAt()));
    t.Signal(SIGTERM);
    t.WaitForExit(Patience);
  }
  const Spread first = SpreadOf(toFirstByte);
  const Spread title = SpreadOf(toTitle);
  Row("start to first byte, median of " + std::to_string(StartRuns),
      Format("%.1f ms (%.1f-%.1f)", first.median, first.min, first.max));
  Row("start to complete title screen, median of " + std::to_string(StartRuns),
      Format("%.1f ms (%.1f-%.1f)", title.median, title.min, title.max), "goal <= 3 ms");
  std::vector<double> version;
  version.reserve(StartRuns);
  for (int run = 0; run < StartRuns; ++run) version.push_back(VersionMilliseconds(options.binary));
  const Spread v = SpreadOf(version);
  Row("--version, median of " + std::to_string(StartRuns), Format("%.1f ms (%.1f-%.1f)", v.median, v.min, v.max),
      "goal <= 2 ms");
}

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
  Row("bytes of the title screen", std::to_string(t.BytesReceived()));
  Row("bytes in the idle second after it", std::to_string(IdleBytes(t, 1s)), "goal 0");
  IdleRows(t, "at the title screen");
  Row("shared objects mapped", std::to_string(SharedObjects(t.Pid())), "the peers: 4");
  Row("peak memory at the title (VmHWM)", Trim(StatusField(t.Pid(), "VmHWM")), "goal <= 4 MB with --silent");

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
  const int timeBefore = TotalTime(t);
  before = t.BytesReceived();
  const long long writesBefore = WriteCalls(t.Pid());
  IdleRows(t, "in the answer field (clock runs)", "goal <= 18.2");
  const int steps = std::max(TotalTime(t) - timeBefore, 1);
  Row("bytes per clock step", Format("%.1f (%.0f steps in 5 s)", double(t.BytesReceived() - before) / steps, steps),
      "goal <= 25");
  Row("writes per presented frame (clock steps)", Format("%.2f", double(WriteCalls(t.Pid()) - writesBefore) / steps),
      "goal 1");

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

  Row("peak memory (VmHWM)", Trim(StatusField(t.Pid(), "VmHWM")));
  t.Send("\x1b");
  AwaitScreen(t, ShowsMenu, "the main menu after the game");
  t.Send("9");
  const std::optional<int> status = t.WaitForExit(Patience);
  Row("end", status ? DescribeStatus(*status) : "still running");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows show as they are measured
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--quick") {
      options.quick = true;
    } else if (argument == "--sound") {
      options.sound = true;
    } else if (options.binary.empty() && !argument.starts_with("-")) {
      options.binary = argument;
    } else {
      std::fprintf(stderr, "usage: measure BINARY [--quick] [--sound]\n");
      return 2;
    }
  }
  if (options.binary.empty()) {
    std::fprintf(stderr, "usage: measure BINARY [--quick] [--sound]\n");
    return 2;
  }
  std::printf("%s on an 80 x 25 pseudo-terminal, TERM=xterm-256color, C.UTF-8%s\n", options.binary.c_str(),
              options.sound ? "" : ", --silent");
  MeasureStart(options);
  MeasureSession(options);
  return 0;
}

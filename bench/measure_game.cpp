// The game's measurements on the real program in a pseudo-terminal:
//   idle CPU of the answer field while the clock runs,
//   bytes the terminal receives per clock step,
//   time from a key press to its echo in the field,
//   TotalTime after 60 seconds of wall time in an idle field.
// Usage: measure_game KNOOPSPEL_BINARY [seconds of idle field, default 60] [--sound]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

using namespace knoopspel::e2e;
using namespace std::chrono_literals;

namespace {

constexpr milliseconds Patience = 5000ms;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::stoll(field);
    if (k == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string ShownTime(const PtyTerminal& t) { return t.Text(21, 71, 5); }

bool Fail(const PtyTerminal& t, const char* what) {
  std::fprintf(stderr, "measure_game: %s\n%s\n", what, t.ScreenText().c_str());
  return false;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure_game KNOOPSPEL_BINARY [idle seconds] [--sound]\n");
    return 2;
  }
  const double idleSeconds = argc > 2 && argv[2][0] != '-' ? std::atof(argv[2]) : 60.0;
  const bool sound = std::string(argv[argc - 1]) == "--sound";

  Launch launch;
  launch.binary = argv[1];
  if (!sound) launch.arguments = {"--silent"};
  else launch.environment["SDL_AUDIODRIVER"] = "dummy";
  PtyTerminal t(launch);

  if (!t.WaitUntil([&] { return t.Text(10, 36, 10) == "KNOOP-SPEL"; }, Patience)) return Fail(t, "no title"), 1;
  t.WaitForQuiet(100ms, Patience);
  t.Send(" ");
  if (!t.WaitUntil([&] { return t.Text(9, 35, 9) == "HOOFDMENU"; }, Patience)) return Fail(t, "no menu"), 1;
  t.WaitForQuiet(100ms, Patience);
  t.Send("1");
  if (!t.WaitUntil([&] { return t.Text(21, 60, 11) == "Tijd......:" && t.CursorVisible() && t.CursorRow() == 17; },
                   Patience))
    return Fail(t, "no game"), 1;
  const Clock::time_point gameStart = Clock::now();

  // The idle field: every change of the shown time is one clock step.
  t.WaitUntil([&] { return ShownTime(t) == "    1"; }, Patience);
  const double cpuBefore = CpuSeconds(t.Pid());
  const std::size_t bytesBefore = t.BytesReceived();
  const Clock::time_point windowStart = Clock::now();
  std::string last = ShownTime(t);
  int steps = 0;
  while (Clock::now() < gameStart + std::chrono::duration<double>(idleSeconds)) {
    t.Pump(std::chrono::duration_cast<milliseconds>(gameStart + std::chrono::duration<double>(idleSeconds) -
                                                    Clock::now()) + 1ms);
    if (ShownTime(t) != last) {
      last = ShownTime(t);
      ++steps;
    }
  }
  const double window = Seconds(Clock::now() - windowStart);
  const double cpu = CpuSeconds(t.Pid()) - cpuBefore;
  const std::size_t bytes = t.BytesReceived() - bytesBefore;
  const std::string totalAtIdleEnd = ShownTime(t);
  const double idleEnd = Seconds(Clock::now() - gameStart);

  // Key to echo: a letter typed some way into a second, timed until the
  // field shows it at the insertion point.
  std::vector<double> echoes;
  for (int sample = 0; sample < 20; ++sample) {
    const std::string before = ShownTime(t);
    t.WaitUntil([&] { return ShownTime(t) != before; }, 1500ms);
    t.WaitForQuiet(200ms, Patience);
    const int column = t.CursorColumn();
    const std::string letter = t.Text(17, column, 1) == "K" ? "M" : "K";
    const Clock::time_point sent = Clock::now();
    t.Send(letter == "K" ? "k" : "m");
    if (!t.WaitUntil([&] { return t.Text(17, column, 1) == letter; }, Patience)) return Fail(t, "no echo"), 1;
    echoes.push_back(Seconds(Clock::now() - sent) * 1000);
  }

  t.Send("\x1b");
  t.WaitUntil([&] { return t.Text(9, 35, 9) == "HOOFDMENU"; }, Patience);
  t.WaitForQuiet(100ms, Patience);
  t.Send("9");
  t.WaitForExit(Patience);

  std::printf("idle answer field, %s, %.1f s measured:\n", sound ? "sound on (SDL dummy driver)" : "silent",
              window);
  std::printf("  cpu                 %.2f %% of one core\n", 100 * cpu / window);
  std::printf("  clock steps         %d (%.2f per second)\n", steps, steps / window);
  std::printf("  bytes per step      %.1f\n", steps ? static_cast<double>(bytes) / steps : 0.0);
  std::printf("  TotalTime at %.2f s of wall time: %s\n", idleEnd, totalAtIdleEnd.c_str());
  std::printf("key press to echo in the field, %zu samples:\n", echoes.size());
  std::printf("  median %.2f ms, max %.2f ms\n", Median(echoes), *std::max_element(echoes.begin(), echoes.end()));
  return 0;
}

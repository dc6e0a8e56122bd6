#pragma once
// What the measurements read about a running program, and how they print
// their figures: each on a row, the game's beside its floor's with the ratio.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace knoopspel::bench {

double Milliseconds(std::chrono::steady_clock::duration length);

struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);

// Run time of all the program's threads, in seconds (the scheduler's
// nanoseconds, finer than the clock ticks of /proc/PID/stat).
double CpuSeconds(pid_t pid);
// Voluntary context switches of the program's threads (of its main thread
// only, with `mainThreadOnly`): how often it went to sleep and was woken.
long long WakeUps(pid_t pid, bool mainThreadOnly = false);
// What a program has used so far, thread by thread, and what it used while
// idle between two such readings `seconds` apart. A thread that ends
// between the readings takes its share with it (Linux keeps no count of an
// ended thread's wake-ups), so it is left out and counted in threadsEnded;
// one that starts counts from nothing.
struct ThreadUsage {
  double cpuSeconds = 0;
  long long wakeUps = 0;
  bool main = false;
};
struct Usage {
  std::map<std::string, ThreadUsage> threads;  // by thread id
};
Usage UsageOf(pid_t pid);
struct Idle {
  double cpuPercent = 0;  // of one core
  double wakeUpsPerSecond = 0, mainThreadWakeUpsPerSecond = 0;
  int threadsEnded = 0;
};
Idle IdleBetween(const Usage& before, const Usage& after, double seconds);

// A field of /proc/PID/status, such as VmHWM, without its blanks.
std::string StatusField(pid_t pid, const std::string& name);

std::string Format(const char* format, double a, double b = 0, double c = 0);
void Row(const std::string& what, const std::string& figure, const std::string& goal = "");
// The game's figure beside its floor's and their ratio; `format` shows one
// figure (with its unit).
void Beside(const std::string& what, const char* format, double ours, double floor, const std::string& goal = "");
void BesideHeading(const std::string& floor);

}  // namespace knoopspel::bench

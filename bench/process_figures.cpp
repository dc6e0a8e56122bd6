#include "process_figures.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

namespace knoopspel::bench {

namespace {

// Calls `read` with the /proc folder of each of the program's threads.
void ForEachThread(pid_t pid, bool mainThreadOnly, const std::function<void(const std::string&)>& read) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (mainThreadOnly && std::to_string(pid) != entry->d_name) continue;
    read(tasks + "/" + entry->d_name);
  }
  closedir(dir);
}

}  // namespace

double Milliseconds(std::chrono::steady_clock::duration length) {
  return std::chrono::duration<double, std::milli>(length).count();
}

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

double CpuSeconds(pid_t pid) {
  double total = 0;
  ForEachThread(pid, false, [&](const std::string& task) {
    std::ifstream in(task + "/schedstat");
    long long nanoseconds = 0;
    if (in >> nanoseconds) total += static_cast<double>(nanoseconds) * 1e-9;
  });
  return total;
}

long long WakeUps(pid_t pid, bool mainThreadOnly) {
  long long total = 0;
  ForEachThread(pid, mainThreadOnly, [&](const std::string& task) {
    std::ifstream in(task + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::stoll(line.substr(24));
  });
  return total;
}

Usage UsageOf(pid_t pid) {
  Usage usage;
  ForEachThread(pid, false, [&](const std::string& task) {
    ThreadUsage& thread = usage.threads[task.substr(task.rfind('/') + 1)];
    thread.main = task.ends_with("/" + std::to_string(pid));
    std::ifstream schedstat(task + "/schedstat");
    long long nanoseconds = 0;
    if (schedstat >> nanoseconds) thread.cpuSeconds = static_cast<double>(nanoseconds) * 1e-9;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("voluntary_ctxt_switches:")) thread.wakeUps = std::stoll(line.substr(24));
  });
  return usage;
}

Idle IdleBetween(const Usage& before, const Usage& after, double seconds) {
  Idle idle;
  double cpu = 0;
  long long wakeUps = 0, mainWakeUps = 0;
  for (const auto& [id, now] : after.threads) {
    auto then = before.threads.find(id);
    const ThreadUsage start = then == before.threads.end() ? ThreadUsage{} : then->second;
    cpu += now.cpuSeconds - start.cpuSeconds;
    wakeUps += now.wakeUps - start.wakeUps;
    if (now.main) mainWakeUps += now.wakeUps - start.wakeUps;
  }
  for (const auto& [id, then] : before.threads) idle.threadsEnded += after.threads.contains(id) ? 0 : 1;
  idle.cpuPercent = 100 * cpu / seconds;
  idle.wakeUpsPerSecond = static_cast<double>(wakeUps) / seconds;
  idle.mainThreadWakeUpsPerSecond = static_cast<double>(mainWakeUps) / seconds;
  return idle;
}

std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name + ":")) {
      std::string value = line.substr(name.size() + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      return value;
    }
  return "?";
}

std::string Format(const char* format, double a, double b, double c) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

void Row(const std::string& what, const std::string& figure, const std::string& goal) {
  std::printf("  %-50s %-26s %s\n", what.c_str(), figure.c_str(), goal.c_str());
  std::fflush(stdout);
}

void BesideHeading(const std::string& floor) {
  std::printf("  %-50s %-14s %-14s %-7s %s\n", "side by side with the floor", "knoopspel", floor.c_str(), "ratio",
              "goal (ratio)");
  std::fflush(stdout);
}

void Beside(const std::string& what, const char* format, double ours, double floor, const std::string& goal) {
  const std::string ratio = floor > 0 ? Format("%.2fx", ours / floor) : "-";
  std::printf("  %-50s %-14s %-14s %-7s %s\n", what.c_str(), Format(format, ours).c_str(),
              Format(format, floor).c_str(), ratio.c_str(), goal.c_str());
  std::fflush(stdout);
}

}  // namespace knoopspel::bench

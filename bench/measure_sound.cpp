// Sound measurements, run by bench/measure-sound:
//   latency  - from Tone to the first sample of the tone leaving the
//              synthesiser, through the speaker itself: over many tones
//              while the device runs, for tones that wake an idle one, and
//              for the clock's click each second
//   wakeups  - how often the device's thread wakes on silence, before and
//              after the device goes idle, and with the clock's click each
//              second (the answer field)
//   cpu      - CPU time of SDL's audio thread while the game clock clicks
//              (a 250 Hz click of 0.2 ticks every second for 10 s)
//   render   - the synthesiser's cost per buffer, measured flat out
//   disk     - a beep through SDL's disk driver: file size, lead-in, length
//              and frequency of what was written
//   analyse FILE - the same figures for a recording made elsewhere
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "sound/sdl_audio_library.h"
#include "sound/sdl_speaker.h"
#include "sound/synthesiser.h"
#include "sound/tone_queue.h"

namespace {

using namespace knoopspel;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double min, median, mean, max;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  return {values.front(), values[values.size() / 2], sum / static_cast<double>(values.size()), values.back()};
}

const SdlAudioLibrary* Sdl() {
  const SdlAudioLibrary* sdl = SdlAudioLibrary::System();
  if (!sdl) std::fprintf(stderr, "cannot load %s\n", SdlAudioLibrary::SystemName);
  return sdl;
}

// When the first sounding sample of a tone left the synthesiser, as seen
// from the speaker's own callback.
struct FirstSoundProbe {
  std::atomic<bool> waiting{false};
  std::atomic<Clock::rep> at{0};

  SdlSpeakerSettings Settings(const char* driver) {
    SdlSpeakerSettings settings;
    settings.driver = driver;
    settings.watchBuffer = [this](std::span<const std::int16_t> samples) {
      if (waiting && std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; })) {
        at = Clock::now().time_since_epoch().count();
        waiting = false;
      }
    };
    return settings;
  }

  // Queues a click and returns the milliseconds until it sounded.
  double Click(SdlSpeaker& speaker) {
    waiting = true;
    Clock::time_point queued = Clock::now();
    speaker.Tone(250, 0.2);
    while (waiting) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return Milliseconds(Clock::time_point(Clock::duration(at.load())) - queued);
  }
};

void PrintSpread(const char* what, const std::vector<double>& values) {
  Spread s = SpreadOf(values);
  std::printf("  %-28s %3zu tones: min %.2f ms, median %.2f ms, mean %.2f ms, max %.2f ms\n", what, values.size(),
              s.min, s.median, s.mean, s.max);
}

int MeasureLatency(const char* driver) {
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  FirstSoundProbe probe;
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, probe.Settings(driver));
  if (!speaker) return std::fprintf(stderr, "no %s device\n", driver), 1;

  std::printf("latency, Tone to first sample out of the synthesiser (%s driver, %d-sample buffers = %.1f ms):\n",
              driver, SdlSpeaker::BufferSamples, 1000.0 * SdlSpeaker::BufferSamples / Synthesiser::SampleRate);
  // Each click but the first comes while the device still plays the
  // silence after the one before, as in a tune with rests.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> pause(2, 20);
  std::vector<double> running;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    running.push_back(probe.Click(*speaker));
  }
  PrintSpread("device running:", running);
  std::vector<double> woken;
  for (int i = 0; i < 5; ++i) {
    while (!speaker->Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    woken.push_back(probe.Click(*speaker));
  }
  PrintSpread("device idle (goal <= 25 ms):", woken);
  std::vector<double> clicks;
  Clock::time_point start = Clock::now();
  for (int second = 1; second <= 10; ++second) {
    std::this_thread::sleep_until(start + std::chrono::seconds(second));
    clicks.push_back(probe.Click(*speaker));
  }
  PrintSpread("a click each second:", clicks);
  return 0;
}

std::vector<pid_t> Threads() {
  std::vector<pid_t> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    threads.push_back(std::stoi(task.path().filename().string()));
  std::sort(threads.begin(), threads.end());
  return threads;
}

// Another thread's CPU time: Linux's per-thread CPU clock for a thread id,
// the clock pthread_getcpuclockid hands out.
double ThreadCpuSeconds(pid_t thread) {
  clockid_t clock = (~clockid_t(thread) << 3) | 6;
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A thread's context switches so far, voluntary and not: each one that
// is not the scheduler's doing is a wake-up.
long ContextSwitches(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/status");
  long switches = 0;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
      switches += std::stol(line.substr(line.find(':') + 1));
  return switches;
}

std::vector<pid_t> AddedSince(const std::vector<pid_t>& before) {
  std::vector<pid_t> after = Threads(), added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  return added;
}

long ContextSwitches(const std::vector<pid_t>& threads) {
  long switches = 0;
  for (pid_t thread : threads) switches += ContextSwitches(thread);
  return switches;
}

// Wake-ups of the threads that opening the device adds: in the first 2 s
// after the open, over 5 s of silence once the device has gone idle, and
// over 5 s of the answer field, where the game clock clicks each second.
int MeasureWakeups(const char* driver) {
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  std::vector<pid_t> before = Threads();
  FirstSoundProbe probe;
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, probe.Settings(driver));
  if (!speaker) return std::fprintf(stderr, "no %s device\n", driver), 1;
  std::vector<pid_t> added = AddedSince(before);
  auto over = [&](std::chrono::seconds span, bool clicking) {
    long start = ContextSwitches(added);
    Clock::time_point begin = Clock::now();
    for (int second = 0; second < span.count(); ++second) {
      if (clicking) speaker->Tone(250, 0.2);
      std::this_thread::sleep_until(begin + std::chrono::seconds(second + 1));
    }
    return double(ContextSwitches(added) - start) / double(span.count());
  };
  std::printf("wake-ups of the device's %zu thread(s) (%s driver), per second:\n", added.size(), driver);
  double first = over(std::chrono::seconds(2), false);
  while (!speaker->Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double idle = over(std::chrono::seconds(5), false);
  double clicking = over(std::chrono::seconds(5), true);
  std::printf("  first 2 s after opening %.1f/s; silent 5 s once idle %.1f/s (goal 0); a click each second %.1f/s\n",
              first, idle, clicking);
  return 0;
}

int MeasureCpu(const char* driver) {
  // SDL's audio thread is the one thread that opening the speaker adds.
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  std::vector<pid_t> before = Threads();
  SdlSpeakerSettings settings;
  settings.driver = driver;
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, settings);
  if (!speaker) return std::fprintf(stderr, "no %s device\n", driver), 1;
  std::vector<pid_t> added = AddedSince(before);
  if (added.size() != 1) return std::fprintf(stderr, "%zu new threads, not one\n", added.size()), 1;
  pid_t audio = added.front();
  double cpuBefore = ThreadCpuSeconds(audio);
  Clock::time_point start = Clock::now();
  for (int second = 0; second < 10; ++second) {
    speaker->Tone(250, 0.2);
    std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
  }
  double cpu = ThreadCpuSeconds(audio) - cpuBefore;
  double wall = Milliseconds(Clock::now() - start) / 1000;
  speaker->Drain();
  std::printf("cpu of SDL's audio thread (%s driver), a 250 Hz click of 0.2 ticks each second:\n", driver);
  std::printf("  %.1f ms in %.1f s = %.3f %% of one core\n", cpu * 1000, wall, 100 * cpu / wall);
  return 0;
}

int MeasureRender() {
  ToneQueue queue;
  Synthesiser synthesiser(queue);
  std::vector<std::int16_t> buffer(SdlSpeaker::BufferSamples);
  const int buffers = 200000;  // about 39 minutes of sound
  Clock::time_point start = Clock::now();
  for (int i = 0; i < buffers; ++i) {
    if (queue.Size() < 2) queue.Push({i % 3 ? 500.0 : 800.0, 2});
    synthesiser.Render(buffer);
  }
  double ms = Milliseconds(Clock::now() - start);
  Clock::time_point silentStart = Clock::now();
  for (int i = 0; i < buffers; ++i) synthesiser.Render(buffer);
  double silentMs = Milliseconds(Clock::now() - silentStart);
  std::printf("render, per %d-sample buffer: %.2f us with tones, %.2f us of silence\n", SdlSpeaker::BufferSamples,
              1000 * ms / buffers, 1000 * silentMs / buffers);
  return 0;
}

int Analyse(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  std::size_t start = 0, end = s.size();
  while (start < end && s[start] == 0) ++start;
  while (end > start && s[end - 1] == 0) --end;
  std::vector<std::size_t> changes;
  int peak = 0;
  for (std::size_t i = start; i < end; ++i) {
    peak = std::max(peak, std::abs(int(s[i])));
    if (i > start && (s[i - 1] < 0) != (s[i] < 0)) changes.push_back(i);
  }
  double rate = Synthesiser::SampleRate;
  double frequency = changes.size() < 2 ? 0
                                        : static_cast<double>(changes.size() - 1) / 2.0 * rate /
                                              static_cast<double>(changes.back() - changes.front());
  // Sample counts as seconds.
  auto seconds = [rate](std::size_t samples) { return static_cast<double>(samples) / rate; };
  std::printf("%s: %zu bytes, %zu samples (%.3f s)\n", file.c_str(), bytes.size(), s.size(), seconds(s.size()));
  std::printf("  silence before the sound %zu samples (%.1f ms), after it %zu samples (%.1f ms)\n", start,
              1000 * seconds(start), s.size() - end, 1000 * seconds(s.size() - end));
  std::printf("  sound %zu samples = %.5f s (%.3f ticks), %.2f Hz, peak %d\n", end - start, seconds(end - start),
              seconds(end - start) * ticks::PerSecond, frequency, peak);
  return 0;
}

int MeasureDisk() {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "knoopspel-measure-beep.raw";
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  SdlSpeakerSettings settings;
  settings.driver = "disk";
  Clock::time_point start = Clock::now();
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, settings);
    if (!speaker) return std::fprintf(stderr, "no disk device\n"), 1;
    speaker->Tone(100, 2);
    speaker->Drain();
  }
  std::printf("disk driver, Beep (100 Hz, 2 ticks = %.5f s) then Drain, %.1f ms from opening to closed:\n",
              2 / ticks::PerSecond, Milliseconds(Clock::now() - start));
  Analyse(file);
  std::filesystem::remove(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "analyse") return Analyse(args[1]);
  if (args.empty()) args = {"latency", "wakeups", "cpu", "render", "disk"};
  const char* driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
  for (const std::string& what : args) {
    int failed = what == "latency"   ? MeasureLatency(driver)
                 : what == "wakeups" ? MeasureWakeups(driver)
                 : what == "cpu"     ? MeasureCpu(driver)
                 : what == "render"  ? MeasureRender()
                 : what == "disk"    ? MeasureDisk()
                                     : (std::fprintf(stderr, "unknown measurement %s\n", what.c_str()), 2);
    if (failed) return failed;
  }
  return 0;
}

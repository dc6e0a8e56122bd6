// Sound measurements, run by bench/measure-sound:
//   latency  - from Tone to the first sample of the tone leaving the
//              synthesiser, through the speaker itself: over many tones
//              with short rests, after a silence, and for the clock's click
//              each second
//   wakeups  - how often the device's thread wakes on silence and with the
//              clock's click each second (the answer field), beside the
//              floor: a bare SDL device whose callback writes silence
//   cpu      - CPU time of SDL's audio thread while the game clock clicks
//              (a 250 Hz click of 0.2 ticks every second for 10 s), beside
//              the floor's over the same 10 s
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
#include <functional>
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
  PrintSpread("rests of 2-20 ms:", running);
  std::vector<double> afterSilence;
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * i));
    afterSilence.push_back(probe.Click(*speaker));
  }
  PrintSpread("after 0.1-0.23 s of silence:", afterSilence);
  std::vector<double> clicks;
  Clock::time_point start = Clock::now();
  for (int second = 1; second <= 10; ++second) {
    std::this_thread::sleep_until(start + std::chrono::seconds(second));
    clicks.push_back(probe.Click(*speaker));
  }
  PrintSpread("a click each second:", clicks);
  const double buffer = 1000.0 * SdlSpeaker::BufferSamples / Synthesiser::SampleRate;
  std::printf("  goal: half a buffer (%.1f ms) on average, a buffer (%.1f ms) at most\n", buffer / 2, buffer);
  return 0;
}

// The floor: a bare SDL device of the same format and buffer, whose
// callback writes silence; SDL's thread wakes as often for it as for any
// device that runs.
class FloorDevice {
 public:
  explicit FloorDevice(const SdlAudioLibrary& sdl, const char* driver) : sdl_(sdl) {
    sdl_.SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    started_ = sdl_.InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started_) return;
    SDL_AudioSpec wanted{};
    wanted.freq = Synthesiser::SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = SdlSpeaker::BufferSamples;
    wanted.callback = [](void*, std::uint8_t* stream, int length) {
      std::memset(stream, 0, static_cast<std::size_t>(length));
    };
    device_ = sdl_.OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ != 0) sdl_.PauseAudioDevice(device_, 0);
  }
  ~FloorDevice() {
    if (device_ != 0) sdl_.CloseAudioDevice(device_);
    if (started_) sdl_.QuitSubSystem(SDL_INIT_AUDIO);
    sdl_.ResetHint(SDL_HINT_AUDIODRIVER);
  }
  FloorDevice(const FloorDevice&) = delete;
  FloorDevice& operator=(const FloorDevice&) = delete;
  bool Open() const { return device_ != 0; }

 private:
  const SdlAudioLibrary& sdl_;
  bool started_ = false;
  std::uint32_t device_ = 0;
};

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

// Wake-ups a second of `threads` over `seconds`, calling `each` at the
// start of every second.
double WakeupsOver(const std::vector<pid_t>& threads, int seconds, const std::function<void()>& each) {
  long start = ContextSwitches(threads);
  Clock::time_point begin = Clock::now();
  for (int second = 0; second < seconds; ++second) {
    if (each) each();
    std::this_thread::sleep_until(begin + std::chrono::seconds(second + 1));
  }
  return double(ContextSwitches(threads) - start) / double(seconds);
}

// CPU seconds of `threads` over `seconds`, calling `each` as above.
double CpuOver(const std::vector<pid_t>& threads, int seconds, const std::function<void()>& each) {
  auto cpu = [&] {
    double sum = 0;
    for (pid_t thread : threads) sum += ThreadCpuSeconds(thread);
    return sum;
  };
  double before = cpu();
  Clock::time_point begin = Clock::now();
  for (int second = 0; second < seconds; ++second) {
    if (each) each();
    std::this_thread::sleep_until(begin + std::chrono::seconds(second + 1));
  }
  return cpu() - before;
}

// The floor's wake-ups a second and CPU seconds over `seconds` of silence.
struct FloorFigures {
  double wakeups = -1, cpu = -1;
  std::size_t threads = 0;
};
FloorFigures MeasureFloor(const SdlAudioLibrary& sdl, const char* driver, int seconds) {
  std::vector<pid_t> before = Threads();
  FloorDevice floor(sdl, driver);
  FloorFigures figures;
  if (!floor.Open()) return figures;
  std::vector<pid_t> added = AddedSince(before);
  figures.threads = added.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start
  figures.wakeups = WakeupsOver(added, seconds, {});
  figures.cpu = CpuOver(added, seconds, {});
  return figures;
}

// Wake-ups of the threads that opening the device adds: in the first 2 s
// after the open, over 5 s of silence after a tone, and over 5 s of the
// answer field, where the game clock clicks each second; beside a bare
// device's over 5 s.
int MeasureWakeups(const char* driver) {
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  std::vector<double> figures;
  std::size_t threads = 0;
  {
    std::vector<pid_t> before = Threads();
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, SdlSpeakerSettings{driver, {}});
    if (!speaker) return std::fprintf(stderr, "no %s device\n", driver), 1;
    std::vector<pid_t> added = AddedSince(before);
    threads = added.size();
    figures.push_back(WakeupsOver(added, 2, {}));
    speaker->Tone(250, 0.2);
    speaker->Drain();
    figures.push_back(WakeupsOver(added, 5, {}));
    figures.push_back(WakeupsOver(added, 5, [&] { speaker->Tone(250, 0.2); }));
  }
  FloorFigures floor = MeasureFloor(*sdl, driver, 5);
  std::printf("wake-ups of the device's %zu thread(s) (%s driver), per second:\n", threads, driver);
  std::printf("  first 2 s after opening %.1f/s; silent 5 s after a tone %.1f/s; a click each second %.1f/s\n",
              figures[0], figures[1], figures[2]);
  std::printf("  floor, a bare SDL device writing silence (%zu thread(s)), 5 s: %.1f/s; ratio %.2f\n", floor.threads,
              floor.wakeups, figures[2] / floor.wakeups);
  return 0;
}

int MeasureCpu(const char* driver) {
  // SDL's audio thread is the one thread that opening the speaker adds.
  const SdlAudioLibrary* sdl = Sdl();
  if (!sdl) return 1;
  double cpu = 0;
  {
    std::vector<pid_t> before = Threads();
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(*sdl, SdlSpeakerSettings{driver, {}});
    if (!speaker) return std::fprintf(stderr, "no %s device\n", driver), 1;
    std::vector<pid_t> added = AddedSince(before);
    if (added.size() != 1) return std::fprintf(stderr, "%zu new threads, not one\n", added.size()), 1;
    cpu = CpuOver(added, 10, [&] { speaker->Tone(250, 0.2); });
    speaker->Drain();
  }
  FloorFigures floor = MeasureFloor(*sdl, driver, 10);
  std::printf("cpu of SDL's audio thread (%s driver), a 250 Hz click of 0.2 ticks each second, 10 s:\n", driver);
  std::printf("  %.1f ms = %.3f %% of one core; floor (a bare device writing silence) %.1f ms = %.3f %%; ratio %.2f\n",
              cpu * 1000, 100 * cpu / 10, floor.cpu * 1000, 100 * floor.cpu / 10, cpu / floor.cpu);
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

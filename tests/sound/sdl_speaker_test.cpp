#include "sound/sdl_speaker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "sound/open_speaker.h"
#include "sound/sdl_audio_library.h"
#include "sound/silent_speaker.h"
#include "sound/synthesiser.h"
#include "sound/tone_queue.h"
#include "support/sound_recording.h"

namespace knoopspel {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { unsetenv(name_); }

 private:
  const char* name_;
};

using testing::FindSound;
using testing::ReadRecording;
using testing::Sound;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The system's SDL: these tests need it installed.
const SdlAudioLibrary& Sdl() {
  const SdlAudioLibrary* sdl = SdlAudioLibrary::System();
  if (!sdl) throw std::runtime_error(std::string("cannot load ") + SdlAudioLibrary::SystemName);
  return *sdl;
}

SdlSpeakerSettings Driver(const char* driver) {
  SdlSpeakerSettings settings;
  settings.driver = driver;
  return settings;
}

// Polls until `done` holds or `limit` passes; returns whether it held.
template <typename Condition>
bool Eventually(Condition done, Clock::duration limit = 2s) {
  auto giveUp = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// SDL's audio threads in this process: SDL names each "SDLAudioP" and the
// device's number, starts it when a device opens and ends it when it closes.
int SdlAudioThreads() {
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("SDLAudioP")) ++threads;
  }
  return threads;
}

TEST(SdlAudioLibrary, LoadsTheSystemsSdlWithEveryFunctionTheSpeakerCalls) {
  const SdlAudioLibrary* sdl = SdlAudioLibrary::System();
  ASSERT_NE(sdl, nullptr) << SdlAudioLibrary::SystemName << " is missing";
  EXPECT_EQ(SdlAudioLibrary::System(), sdl);
  EXPECT_NE(sdl->OpenAudioDevice, nullptr);
  EXPECT_NE(sdl->TLSCleanup, nullptr);
}

TEST(SdlAudioLibrary, IsMissingWhenTheLibraryIsOrLacksAFunction) {
  EXPECT_EQ(SdlAudioLibrary::Load("libknoopspel-no-such-library.so.0"), nullptr);
  EXPECT_EQ(SdlAudioLibrary::Load("libm.so.6"), nullptr);  // loads, but is no SDL
}

TEST(OpenSpeaker, WithoutSdlIsSilentWithTheQueuesTiming) {
  std::unique_ptr<Speaker> speaker = OpenSoundDevice(nullptr);
  ASSERT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
  Clock::time_point start = Clock::now();
  speaker->Tone(100, 2);
  speaker->Drain();
  EXPECT_GE(Clock::now() - start, std::chrono::duration<double>(2 / ticks::PerSecond));
}

class SdlSpeakerTest : public ::testing::Test {
 protected:
  testing::TemporaryFile file_{"knoopspel-sound"};
  ScopedEnvironment output_{"SDL_DISKAUDIOFILE", file_.Path().string()};
};

TEST_F(SdlSpeakerTest, DrainedBeepReachesTheDeviceWhole) {
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), Driver("disk"));
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->DriverName(), "disk");
    speaker->Tone(100, 2);
    speaker->Drain();
  }
  Sound beep = FindSound(ReadRecording(file_.Path()));
  EXPECT_NEAR(beep.frequency, 100, 1);
  EXPECT_NEAR(beep.Seconds(), 2 / ticks::PerSecond, 0.002);
}

TEST_F(SdlSpeakerTest, ClosingWithoutDrainDoesNotWaitForTheQueue) {
  auto start = std::chrono::steady_clock::now();
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), Driver("disk"));
    ASSERT_NE(speaker, nullptr);
    for (int i = 0; i < 32; ++i) speaker->Tone(100, 10);  // 17.6 s of tones
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_LT(FindSound(ReadRecording(file_.Path())).Seconds(), 0.5);
}

TEST_F(SdlSpeakerTest, RefusesFrequenciesTheSpeakerCannotSound) {
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), Driver("disk"));
  ASSERT_NE(speaker, nullptr);
  EXPECT_THROW(speaker->Tone(20, 1), std::out_of_range);
}

TEST_F(SdlSpeakerTest, LeavesInterruptAndTerminateToTheProgram) {
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), Driver("disk"));
  ASSERT_NE(speaker, nullptr);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
  }
}

// Between tones the device goes on taking buffers of silence, so that it
// keeps time: two clicks a second apart, on the program's clock and on the
// device's, land a second apart in the recording, as far apart as the
// samples the device took between them.
TEST_F(SdlSpeakerTest, KeepsTimeThroughTheSilenceBetweenTones) {
  std::atomic<std::int64_t> taken = 0;
  SdlSpeakerSettings settings = Driver("disk");
  settings.watchBuffer = [&](std::span<const std::int16_t> samples) { taken += std::int64_t(samples.size()); };
  std::int64_t between = 0;
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), settings);
    ASSERT_NE(speaker, nullptr);
    speaker->Tone(250, 0.2);
    const std::int64_t first = taken;
    const Clock::time_point firstAt = Clock::now();
    ASSERT_TRUE(
        Eventually([&] { return taken >= first + Synthesiser::SampleRate && Clock::now() >= firstAt + 1s; }, 10s))
        << "the device took " << taken - first << " samples after the first click";
    EXPECT_EQ(SdlAudioThreads(), 1) << "the device closed between clicks a second apart";
    speaker->Tone(250, 0.2);
    between = taken - first;
    speaker->Drain();
  }
  const std::vector<Sound> clicks = testing::FindSounds(ReadRecording(file_.Path()));
  ASSERT_EQ(clicks.size(), 2U);
  const auto apart = std::int64_t(clicks[1].start - clicks[0].start);
  const std::int64_t buffer = SdlSpeaker::BufferSamples;
  EXPECT_GE(apart, Synthesiser::SampleRate - buffer);
  EXPECT_NEAR(double(apart), double(between), double(2 * buffer));
  for (const Sound& click : clicks)
    EXPECT_EQ(click.end - click.start, std::llround(0.2 / ticks::PerSecond * Synthesiser::SampleRate));
}

// Each tone, queued while the device plays silence, reaches it whole, and
// the sound fades in and out of that silence, so nothing clicks.
TEST_F(SdlSpeakerTest, PlaysEachToneWholeBetweenSilences) {
  const std::vector<std::vector<QueuedTone>> groups = {
      {{400, 2}},            // a beep
      {{600, 3}, {800, 1}},  // a run of two tones
      {{250, 0.2}},          // the clock's click
      {{250, 0.2}},
  };
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), Driver("disk"));
    ASSERT_NE(speaker, nullptr);
    for (const std::vector<QueuedTone>& group : groups) {
      for (QueuedTone tone : group) speaker->Tone(tone.frequency, tone.ticks);
      speaker->Drain();
    }
  }
  const std::vector<std::int16_t> recording = ReadRecording(file_.Path());
  const std::vector<Sound> sounds = testing::FindSounds(recording);
  ASSERT_EQ(sounds.size(), groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    double ticks = 0;
    for (QueuedTone tone : groups[i]) ticks += tone.ticks;
    const Sound& sound = sounds[i];
    EXPECT_EQ(sound.end - sound.start, std::llround(ticks / ticks::PerSecond * Synthesiser::SampleRate)) << i;
    // Drain returned no sooner than the tail of silence after the tone.
    if (i > 0) {
      EXPECT_GE(sound.start - sounds[i - 1].end, std::size_t{SdlSpeaker::BufferSamples}) << i;
    }
    for (std::size_t edge : {sound.start, sound.end - 1})
      EXPECT_LE(std::abs(recording[edge]), Synthesiser::Peak / Synthesiser::RampSamples) << i << " at " << edge;
  }
}

// The callback never waits for a tone: with nothing queued, buffers of
// silence go on being handed to the device, and closing takes no longer
// than SDL takes to stop its thread.
TEST_F(SdlSpeakerTest, HandsTheDeviceSilenceWithNothingQueuedAndClosesAtOnce) {
  std::atomic<int> silent = 0;
  SdlSpeakerSettings settings = Driver("disk");
  settings.watchBuffer = [&](std::span<const std::int16_t> samples) {
    if (std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; })) ++silent;
  };
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), settings);
  ASSERT_NE(speaker, nullptr);
  speaker->Tone(400, 1);
  speaker->Drain();
  const int drained = silent;
  ASSERT_TRUE(Eventually([&] { return silent >= drained + 20; }, 10s)) << silent - drained << " silent buffers";
  Clock::time_point start = Clock::now();
  speaker.reset();
  EXPECT_LT(Clock::now() - start, 500ms);
}

// After a rest with nothing to play the device closes and SDL's thread ends,
// but only once the last tone has played out (this one is longer than the
// rest) and the rest after it; the next tone opens the device again and is
// heard whole (the disk driver starts its file afresh at each open).
TEST_F(SdlSpeakerTest, ClosesTheDeviceAfterARestAndOpensItAgainForTheNextTone) {
  SdlSpeakerSettings settings = Driver("disk");
  settings.restAfter = 300ms;
  const auto samples = [](double ticks) { return std::llround(ticks / ticks::PerSecond * Synthesiser::SampleRate); };
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open(Sdl(), settings);
  ASSERT_NE(speaker, nullptr);
  // The thread names itself once it runs.
  ASSERT_TRUE(Eventually([] { return SdlAudioThreads() == 1; }));
  speaker->Tone(400, 10);  // 0.55 s
  ASSERT_TRUE(Eventually([] { return SdlAudioThreads() == 0; }, 10s)) << "the device stayed open";
  std::vector<std::int16_t> recording = ReadRecording(file_.Path());
  Sound first = FindSound(recording);
  EXPECT_NEAR(first.frequency, 400, 2);
  EXPECT_EQ(first.end - first.start, samples(10));
  EXPECT_GE(std::int64_t(recording.size() - first.end), std::int64_t{300} * Synthesiser::SampleRate / 1000);

  speaker->Tone(600, 2);
  speaker->Drain();
  EXPECT_EQ(SdlAudioThreads(), 1);
  speaker.reset();
  Sound second = FindSound(ReadRecording(file_.Path()));
  EXPECT_NEAR(second.frequency, 600, 3);
  EXPECT_EQ(second.end - second.start, samples(2));
}

// The system's SDL, except that every open of a device after the first
// waits until the test lets it return, like an open to a sound server that
// has stopped answering since the program began; at most a few seconds, so
// that a speaker that waits for it fails a test instead of hanging it. Notes
// what becomes of the device it opens late. SDL's function table takes
// plain functions, so the state is the process's.
class HeldReopening {
  // What the test and SDL's calls share.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int opens = 0;
    int closes = 0;
    int quits = 0;
    bool released = false;
    SDL_AudioDeviceID late = 0;  // what the held open returned
    bool lateReturned = false;
    bool lateStarted = false;
    bool lateClosed = false;
  };
  static Shared& Get() {
    static Shared shared;
    return shared;
  }
  template <typename Field>
  static auto Read(Field field) {
    Shared& shared = Get();
    std::lock_guard lock(shared.mutex);
    return field(shared);
  }

 public:
  HeldReopening() {
    Shared& shared = Get();
    std::lock_guard lock(shared.mutex);
    shared.opens = 0;
    shared.closes = 0;
    shared.quits = 0;
    shared.released = false;
    shared.late = 0;
    shared.lateReturned = false;
    shared.lateStarted = false;
    shared.lateClosed = false;
    library_ = Sdl();
    library_.OpenAudioDevice = Open;
    library_.PauseAudioDevice = Pause;
    library_.CloseAudioDevice = Close;
    library_.QuitSubSystem = Quit;
  }
  ~HeldReopening() { Release(); }
  HeldReopening(const HeldReopening&) = delete;
  HeldReopening& operator=(const HeldReopening&) = delete;

  const SdlAudioLibrary& Library() const { return library_; }

  void Release() {
    Shared& shared = Get();
    std::lock_guard lock(shared.mutex);
    shared.released = true;
    shared.changed.notify_all();
  }
  // Whether the second open has begun and not returned.
  bool Holding() {
    return Read([](const Shared& shared) { return shared.opens > 1 && !shared.lateReturned; });
  }
  int Opens() {
    return Read([](const Shared& shared) { return shared.opens; });
  }
  int Closes() {
    return Read([](const Shared& shared) { return shared.closes; });
  }
  int Quits() {
    return Read([](const Shared& shared) { return shared.quits; });
  }
  // Whether the device the held open returned was started (SDL reuses the
  // numbers of closed devices), and closed.
  bool LateDeviceStarted() {
    return Read([](const Shared& shared) { return shared.lateStarted; });
  }
  bool LateDeviceClosed() {
    return Read([](const Shared& shared) { return shared.lateClosed; });
  }

 private:
  static bool IsLate(const Shared& shared, SDL_AudioDeviceID device) {
    return shared.lateReturned && device == shared.late;
  }

  static SDL_AudioDeviceID Open(const char* name, int capture, const SDL_AudioSpec* wanted, SDL_AudioSpec* obtained,
                                int changes) {
    Shared& shared = Get();
    bool held = false;
    {
      std::unique_lock lock(shared.mutex);
      held = ++shared.opens > 1;
      shared.changed.wait_for(lock, 5s, [&] { return !held || shared.released; });
    }
    const SDL_AudioDeviceID device = Sdl().OpenAudioDevice(name, capture, wanted, obtained, changes);
    std::lock_guard lock(shared.mutex);
    if (held) {
      shared.late = device;
      shared.lateReturned = true;
    }
    return device;
  }
  static void Pause(SDL_AudioDeviceID device, int paused) {
    {
      Shared& shared = Get();
      std::lock_guard lock(shared.mutex);
      if (paused == 0 && IsLate(shared, device)) shared.lateStarted = true;
    }
    Sdl().PauseAudioDevice(device, paused);
  }
  static void Close(SDL_AudioDeviceID device) {
    Sdl().CloseAudioDevice(device);
    Shared& shared = Get();
    std::lock_guard lock(shared.mutex);
    ++shared.closes;
    if (IsLate(shared, device)) shared.lateClosed = true;
  }
  static void Quit(std::uint32_t subsystems) {
    Sdl().QuitSubSystem(subsystems);
    Shared& shared = Get();
    std::lock_guard lock(shared.mutex);
    ++shared.quits;
  }

  SdlAudioLibrary library_;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A speaker on the disk driver whose device has closed after its rest; its
// next open is held.
class HeldReopeningTest : public SdlSpeakerTest {
 protected:
  void SetUp() override {
    SdlSpeakerSettings settings = Driver("disk");
    settings.restAfter = 100ms;
    settings.reopeningPatience = Patience;
    speaker_ = SdlSpeaker::Open(held_.Library(), settings);
    ASSERT_NE(speaker_, nullptr);
    speaker_->Tone(400, 1);
    ASSERT_TRUE(Eventually([&] { return held_.Closes() == 1; }, 10s)) << "the device stayed open";
    ASSERT_EQ(held_.Opens(), 1);
  }

  static constexpr std::chrono::milliseconds Patience{200};
  HeldReopening held_;
  std::unique_ptr<SdlSpeaker> speaker_;
};

// While the device's reopening hangs, the tones pass unheard in their time,
// 32 places and all, as when no device opens; and the speaker closes at once,
// leaving the late device to be closed, never started, when it opens.
TEST_F(HeldReopeningTest, TonesKeepTheQueuesTimingAndClosingDoesNotWait) {
  const double firstTone = 1000 / ticks::PerSecond;  // ms
  const Clock::time_point start = Clock::now();
  std::vector<double> returnedAt;
  for (int i = 0; i < 33; ++i) {
    speaker_->Tone(440, i == 0 ? 1 : 0.05);
    returnedAt.push_back(Milliseconds(Clock::now() - start));
  }
  speaker_->Drain();
  const double drainedAt = Milliseconds(Clock::now() - start);
  ASSERT_TRUE(held_.Holding());
  EXPECT_LT(returnedAt[31], firstTone / 2);  // places free for 32 tones
  // The 33rd waited for the patience and the first tone.
  EXPECT_GE(returnedAt[32], double(Patience.count()) + firstTone * 0.9);
  EXPECT_GE(drainedAt, double(Patience.count()) + firstTone + 31 * 0.05 * firstTone - 5);

  speaker_->Tone(440, 0.05);
  const Clock::time_point closing = Clock::now();
  speaker_.reset();
  EXPECT_LT(Clock::now() - closing, 500ms);
  ASSERT_TRUE(held_.Holding());
  EXPECT_EQ(held_.Quits(), 0) << "SDL's audio ended under an open";

  held_.Release();
  ASSERT_TRUE(Eventually([&] { return held_.LateDeviceClosed() && held_.Quits() == 1; }))
      << "the device that opened after the speaker was gone stayed open";
  EXPECT_FALSE(held_.LateDeviceStarted());
}

// The reopening returns late: the tones queued meanwhile pass unheard, and
// the device plays from the next tone on.
TEST_F(HeldReopeningTest, ADeviceThatOpensLateIsUsedFromTheNextToneOn) {
  speaker_->Tone(400, 2);
  speaker_->Drain();
  ASSERT_TRUE(held_.Holding());
  held_.Release();
  ASSERT_TRUE(Eventually([&] { return held_.LateDeviceStarted(); }));
  ASSERT_TRUE(Eventually([] { return SdlAudioThreads() == 1; }));
  speaker_->Tone(600, 2);
  speaker_->Drain();
  EXPECT_EQ(held_.Opens(), 2);
  speaker_.reset();
  // The disk driver began its file afresh at the late open.
  const std::vector<Sound> sounds = testing::FindSounds(ReadRecording(file_.Path()));
  ASSERT_EQ(sounds.size(), 1U);
  EXPECT_NEAR(sounds[0].frequency, 600, 3);
  EXPECT_EQ(sounds[0].end - sounds[0].start, std::llround(2 / ticks::PerSecond * Synthesiser::SampleRate));
}

TEST(OpenSpeaker, FallsBackToSdlsDummyDriverWhenNoDeviceOpens) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  std::unique_ptr<Speaker> speaker = OpenSoundDevice();
  auto* sdl = dynamic_cast<SdlSpeaker*>(speaker.get());
  ASSERT_NE(sdl, nullptr);
  EXPECT_EQ(sdl->DriverName(), "dummy");
}

TEST(OpenSpeaker, SilentMeansNoDeviceAtAll) {
  std::unique_ptr<Speaker> speaker = OpenSpeaker(true);
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
}

}  // namespace
}  // namespace knoopspel

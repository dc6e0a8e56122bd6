#include "sound/sdl_speaker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

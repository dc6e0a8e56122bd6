/*
 * Plays tones through SDL's disk driver, which writes the samples to a file instead of a sound
 * card, and measures what came out. The fixture names a file per process in SDL_DISKAUDIOFILE. The
 * recording tests open the speaker on "disk", queue tones, let the speaker go and only then read
 * the file back to find the sounding stretch. The others check a refused frequency, the signal
 * handlers and which speaker the opening functions choose.
 */
#include "console/sdl_speaker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/silent_speaker.h"
#include "console/synthesiser.h"

namespace knoopspel {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // setenv copies the value, so a temporary will do; the name is kept as a pointer and must
  // outlive the object.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { unsetenv(name_); }

 private:
  const char* name_;
};

std::vector<std::int16_t> ReadSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // A missing or empty file gives no samples, and an odd last byte is dropped: 5 bytes make 2
  // samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The sounding stretch of a recording: first to last non-zero sample, and
// its frequency from the sign changes in it.
struct Sound {
  std::size_t start = 0, end = 0;
  double frequency = 0;
  double Seconds() const { return double(end - start) / Synthesiser::SampleRate; }
};

Sound FindSound(const std::vector<std::int16_t>& s) {
  Sound sound;
  while (sound.start < s.size() && s[sound.start] == 0) ++sound.start;
  sound.end = s.size();
  while (sound.end > sound.start && s[sound.end - 1] == 0) --sound.end;
  // The n sign changes enclose n - 1 half periods, which leaves out the partial waves at both
  // ends: 11 changes spanning a twentieth of a second are 5 waves, so 100 Hz. With fewer than two
  // changes the frequency stays 0.
  std::vector<std::size_t> changes;
  for (std::size_t i = sound.start + 1; i < sound.end; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) changes.push_back(i);
  if (changes.size() >= 2)
    sound.frequency = (changes.size() - 1) / 2.0 * Synthesiser::SampleRate / double(changes.back() - changes.front());
  return sound;
}

class SdlSpeakerTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(file_); }

  // Must stand before output_, which takes its value from this path.
  std::filesystem::path file_ = std::filesystem::temp_directory_path() /
                                ("knoopspel-sound-" + std::to_string(getpid()) + ".raw");
  ScopedEnvironment output_{"SDL_DISKAUDIOFILE", file_.string()};
};

TEST_F(SdlSpeakerTest, DrainedBeepReachesTheDeviceWhole) {
  {
    // The inner block destroys the speaker before the recording is read.
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->DriverName(), "disk");
    speaker->Tone(100, 2);
    speaker->Drain();
  }
  Sound beep = FindSound(ReadSamples(file_));
  EXPECT_NEAR(beep.frequency, 100, 1);
  EXPECT_NEAR(beep.Seconds(), 2 / ticks::PerSecond, 0.002);
}

TEST_F(SdlSpeakerTest, ClosingWithoutDrainDoesNotWaitForTheQueue) {
  auto start = std::chrono::steady_clock::now();
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
    ASSERT_NE(speaker, nullptr);
    for (int i = 0; i < 32; ++i) speaker->Tone(100, 10);  // 17.6 s of tones
  }
  // Taken after the block, so the time includes closing the speaker.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_LT(FindSound(ReadSamples(file_)).Seconds(), 0.5);
}

TEST_F(SdlSpeakerTest, RefusesFrequenciesTheSpeakerCannotSound) {
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
  ASSERT_NE(speaker, nullptr);
  EXPECT_THROW(speaker->Tone(20, 1), std::out_of_range);
}

TEST_F(SdlSpeakerTest, LeavesInterruptAndTerminateToTheProgram) {
  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
  ASSERT_NE(speaker, nullptr);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    // With a null new action sigaction only reports the current one.
    sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
  }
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

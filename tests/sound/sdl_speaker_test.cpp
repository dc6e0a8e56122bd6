#include "sound/sdl_speaker.h"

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
#include "sound/open_speaker.h"
#include "sound/silent_speaker.h"
#include "sound/synthesiser.h"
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
using testing::Sound;
using testing::ReadRecording;

class SdlSpeakerTest : public ::testing::Test {
 protected:
  testing::TemporaryFile file_{"knoopspel-sound"};
  ScopedEnvironment output_{"SDL_DISKAUDIOFILE", file_.Path().string()};
};

TEST_F(SdlSpeakerTest, DrainedBeepReachesTheDeviceWhole) {
  {
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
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
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open("disk");
    ASSERT_NE(speaker, nullptr);
    for (int i = 0; i < 32; ++i) speaker->Tone(100, 10);  // 17.6 s of tones
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_LT(FindSound(ReadRecording(file_.Path())).Seconds(), 0.5);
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

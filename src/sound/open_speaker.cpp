#include "sound/open_speaker.h"

#include <future>

#include "sound/sdl_speaker.h"
#include "sound/silent_speaker.h"

namespace knoopspel {

namespace {

// Looking for a sound device can take a tenth of a second where there is
// none; the title screen should not wait for it. The device is opened in
// the background at start-up and the first tone waits for it if need be.
class BackgroundOpenedSpeaker : public Speaker {
 public:
  BackgroundOpenedSpeaker() : opening_(std::async(std::launch::async, OpenInThisThread)) {}
  ~BackgroundOpenedSpeaker() override {
    if (opening_.valid()) opening_.wait();
  }
  void Tone(double frequency, double ticks) override { Opened().Tone(frequency, ticks); }
  void Drain() override { Opened().Drain(); }

 private:
  static std::unique_ptr<Speaker> OpenInThisThread() {
    auto speaker = OpenSoundDevice();
    SdlSpeaker::ReleaseThreadState();
    return speaker;
  }

  Speaker& Opened() {
    if (!speaker_) speaker_ = opening_.get();
    return *speaker_;
  }

  std::future<std::unique_ptr<Speaker>> opening_;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace

std::unique_ptr<Speaker> OpenSoundDevice() {
  if (auto speaker = SdlSpeaker::Open()) return speaker;
  // SDL's dummy driver plays nothing but keeps the device's timing.
  if (auto speaker = SdlSpeaker::Open("dummy")) return speaker;
  return std::make_unique<SilentSpeaker>();
}

std::unique_ptr<Speaker> OpenSpeaker(bool silent) {
  if (silent) return std::make_unique<SilentSpeaker>();
  return std::make_unique<BackgroundOpenedSpeaker>();
}

}  // namespace knoopspel

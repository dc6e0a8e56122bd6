#include "sound/open_speaker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound/sdl_speaker.h"
#include "sound/silent_speaker.h"

namespace knoopspel {

namespace {

using Clock = std::chrono::steady_clock;

// What the opening thread and the speaker share. The thread may outlive the
// speaker, so it holds its own reference.
struct Opening {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;  // the speaker is gone; the thread cleans up
  std::unique_ptr<Speaker> speaker;
};

// Looking for a sound device can take a tenth of a second where there is
// none, and for ever where a sound server has stopped answering; the title
// screen should not wait for it, and the game not hang on it.
class BackgroundOpenedSpeaker : public Speaker {
 public:
  BackgroundOpenedSpeaker(SpeakerOpener open, std::chrono::milliseconds patience)
      : opening_(std::make_shared<Opening>()), giveUpAt_(Clock::now() + patience) {
    std::thread(Open, opening_, std::move(open)).detach();
  }

  ~BackgroundOpenedSpeaker() override {
    standIn_.reset();
    device_.reset();
    std::unique_lock lock(opening_->mutex);
    if (opening_->done) {
      std::unique_ptr<Speaker> unused = std::move(opening_->speaker);
      lock.unlock();
      return;
    }
    opening_->abandoned = true;
    lock.unlock();
    // The hanging open may have standard error muted.
    SdlSpeaker::RestoreStderr();
  }

  void Tone(double frequency, double ticks) override { Current().Tone(frequency, ticks); }

  void Drain() override {
    // No tone yet, nothing to wait for; otherwise only the speaker in use
    // holds tones, since the device takes over from an empty stand-in.
    if (device_)
      device_->Drain();
    else if (standIn_)
      standIn_->Drain();
  }

 private:
  static void Open(const std::shared_ptr<Opening>& opening, const SpeakerOpener& open) {
    std::unique_ptr<Speaker> speaker;
    try {
      speaker = open();
    } catch (...) {
      // No device then, as for an open that found none.
    }
    std::unique_lock lock(opening->mutex);
    if (opening->abandoned) {
      lock.unlock();
      return;  // `speaker` closes here, on this thread
    }
    opening->speaker = std::move(speaker);
    opening->done = true;
    opening->finished.notify_all();
  }

  // The speaker for the next tone.
  Speaker& Current() {
    if (device_) return *device_;
    std::unique_lock lock(opening_->mutex);
    if (!standIn_) {
      opening_->finished.wait_until(lock, giveUpAt_, [&] { return opening_->done; });
      if (!opening_->done) {
        standIn_ = std::make_unique<SilentSpeaker>();
        return *standIn_;
      }
    } else if (!opening_->done || !standIn_->Idle()) {
      return *standIn_;
    }
    // The open has finished, and nothing is left in a stand-in.
    device_ = std::move(opening_->speaker);
    lock.unlock();
    if (!device_) device_ = standIn_ ? std::move(standIn_) : std::make_unique<SilentSpeaker>();
    standIn_.reset();
    return *device_;
  }

  std::shared_ptr<Opening> opening_;
  Clock::time_point giveUpAt_;
  std::unique_ptr<Speaker> device_;         // the opened device, or silence when none opened
  std::unique_ptr<SilentSpeaker> standIn_;  // while the open takes too long
};

}  // namespace

std::unique_ptr<Speaker> OpenSoundDevice(const SdlAudioLibrary* sdl) {
  if (sdl) {
    if (auto speaker = SdlSpeaker::Open(*sdl)) return speaker;
    // SDL's dummy driver plays nothing but keeps the device's timing.
    SdlSpeakerSettings dummy;
    dummy.driver = "dummy";
    if (auto speaker = SdlSpeaker::Open(*sdl, dummy)) return speaker;
  }
  return std::make_unique<SilentSpeaker>();
}

std::unique_ptr<Speaker> OpenSoundDevice() { return OpenSoundDevice(SdlAudioLibrary::System()); }

std::unique_ptr<Speaker> OpenInBackground(SpeakerOpener open, std::chrono::milliseconds patience) {
  return std::make_unique<BackgroundOpenedSpeaker>(std::move(open), patience);
}

std::unique_ptr<Speaker> OpenSpeaker(bool silent) {
  if (silent) return std::make_unique<SilentSpeaker>();
  return OpenInBackground([] {
    // Loads SDL here, off the program's thread.
    const SdlAudioLibrary* sdl = SdlAudioLibrary::System();
    std::unique_ptr<Speaker> speaker = OpenSoundDevice(sdl);
    if (sdl) SdlSpeaker::ReleaseThreadState(*sdl);
    return speaker;
  });
}

}  // namespace knoopspel

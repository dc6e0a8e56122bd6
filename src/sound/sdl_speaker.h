#pragma once
// Real sound through SDL's audio: the device runs from start-up to exit and
// its callback pulls samples from the synthesiser, which takes its tones
// from the queue. Buffers are small so that a tone starts at once.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "console/speaker.h"
#include "sound/synthesiser.h"
#include "sound/tone_queue.h"

namespace knoopspel {

class SdlSpeaker : public Speaker {
 public:
  static constexpr int BufferSamples = 512;  // 11.6 ms

  // Opens and starts the audio device of the named SDL audio driver, or, for
  // nullptr, of the one SDL picks (SDL_AUDIODRIVER, else the first that
  // works). nullptr when no device opens. The sound libraries' messages are
  // kept off the terminal meanwhile.
  static std::unique_ptr<SdlSpeaker> Open(const char* driver = nullptr);
  // Frees what SDL keeps for the calling thread (its error text); for a
  // thread that opened a speaker and is about to end.
  static void ReleaseThreadState();

  // Closes the device at once; tones still queued are dropped.
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Tone(double frequency, double ticks) override;
  // Returns once every queued tone has played and left the device.
  void Drain() override;

  std::string DriverName() const;

 private:
  SdlSpeaker() = default;
  bool Start(const char* driver);
  static void FillBuffer(void* speaker, std::uint8_t* stream, int length);

  ToneQueue queue_;
  Synthesiser synthesiser_{queue_};
  bool audioStarted_ = false;
  std::uint32_t device_ = 0;

  std::mutex buffersMutex_;
  std::condition_variable bufferFilled_;
  std::uint64_t buffersFilled_ = 0;
};

}  // namespace knoopspel

#pragma once
// Real sound through SDL's audio: the device runs from opening to exit and
// its callback pulls samples from the synthesiser, which takes its tones
// from the queue. Buffers are small so that a tone starts at once.
//
// The callback returns at once, with silence when no tone is queued, so the
// device keeps time between tones (a recording of SDL's disk driver holds
// the silence too) and nothing SDL does on its thread waits for a tone.
// SDL 2's thread hands the device a buffer every 12 ms whether a tone plays
// or not: pausing the device would not stop it (SDL then writes the silence
// itself, as often), and a closed device keeps no time; so the callback is
// as cheap as it can be on silence (bench/measure-sound sets its wake-ups
// and CPU beside a bare SDL device's).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "console/speaker.h"
#include "sound/sdl_audio_library.h"
#include "sound/synthesiser.h"
#include "sound/tone_queue.h"

namespace knoopspel {

struct SdlSpeakerSettings {
  // The SDL audio driver to use, or nullptr for the one SDL picks
  // (SDL_AUDIODRIVER, else the first that works).
  const char* driver = nullptr;
  // Called on SDL's audio thread with every buffer handed to the device;
  // for measurements.
  std::function<void(std::span<const std::int16_t>)> watchBuffer;
};

class SdlSpeaker : public Speaker {
 public:
  static constexpr int BufferSamples = 512;  // 11.6 ms
  // Buffers after the one with the last tone's end before Drain returns:
  // by then that buffer has left the device.
  static constexpr int TailBuffers = 3;

  // Opens and starts the audio device; nullptr when no device opens. The
  // sound libraries' messages are kept off the terminal meanwhile.
  static std::unique_ptr<SdlSpeaker> Open(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings = {});
  // Frees what SDL keeps for the calling thread (its error text); for a
  // thread that opened a speaker and is about to end.
  static void ReleaseThreadState(const SdlAudioLibrary& sdl);
  // Standard error goes to /dev/null while a device is opened. For a
  // program that ends while an open never returns: puts it back now.
  static void RestoreStderr();

  // Closes the device at once; tones still queued are dropped.
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Tone(double frequency, double ticks) override;
  // Returns once every queued tone has played and left the device.
  void Drain() override;

  std::string DriverName() const;

 private:
  SdlSpeaker(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings);
  bool Start();
  static void FillBuffer(void* speaker, std::uint8_t* stream, int length);

  const SdlAudioLibrary& sdl_;
  SdlSpeakerSettings settings_;

  ToneQueue queue_;
  Synthesiser synthesiser_{queue_};
  bool audioStarted_ = false;
  std::uint32_t device_ = 0;

  std::mutex buffersMutex_;
  std::condition_variable bufferFilled_;
  std::uint64_t buffersFilled_ = 0;
};

}  // namespace knoopspel

#pragma once
// Real sound through SDL's audio: while the device is open its callback
// pulls samples from the synthesiser, which takes its tones from the queue.
// A buffer lasts 2.9 ms, so that a tone handed at any moment starts within
// 5 ms (the callback comes once a buffer).
//
// The callback returns at once, with silence when no tone is queued, so the
// device keeps time between tones (a recording of SDL's disk driver holds
// the silence too) and nothing SDL does on its thread waits for a tone.
// SDL 2's thread hands the device a buffer every 3 ms whether a tone plays
// or not (pausing the device would not stop it), so once the device has
// played nothing for DeviceRestAfter it is closed and SDL's thread ends; the
// next tone opens it again and starts late by the open's time
// (bench/measure-sound sets the wake-ups beside a bare SDL device's). That
// open runs on a thread of its own: where the sound server has stopped
// answering it never returns, and the tones pass unheard in their time
// meanwhile, as when no device opens.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "console/speaker.h"
#include "sound/sdl_audio_library.h"
#include "sound/synthesiser.h"
#include "sound/tone_queue.h"

namespace knoopspel {

// How long the device plays silence after the last tone before it is
// closed. Longer than the second between the answer field's clicks, which
// keep it open and in time; short enough that the title, the menu and the
// end prompt soon wait with nothing waking.
inline constexpr std::chrono::milliseconds DeviceRestAfter{2000};

// How long queued tones wait for the device to open again before they pass
// unheard. Shorter than the first open's patience, which also covers
// loading SDL: by now SDL is loaded, and the tones wait for the device alone.
inline constexpr std::chrono::milliseconds ReopeningPatience{500};

struct SdlSpeakerSettings {
  // The SDL audio driver to use, or nullptr for the one SDL picks
  // (SDL_AUDIODRIVER, else the first that works).
  const char* driver = nullptr;
  // Called on SDL's audio thread with every buffer handed to the device;
  // for measurements.
  std::function<void(std::span<const std::int16_t>)> watchBuffer;
  // Silence after which the device closes; shorter in tests.
  std::chrono::milliseconds restAfter = DeviceRestAfter;
  std::chrono::milliseconds reopeningPatience = ReopeningPatience;
};

class SdlSpeaker : public Speaker {
 public:
  static constexpr int BufferSamples = 128;  // 2.9 ms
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

  // Closes the device at once; tones still queued are dropped. A reopening
  // of the device that has not returned is left to close what it opens.
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Tone(double frequency, double ticks) override;
  // Returns once every queued tone has played and left the device.
  void Drain() override;

  std::string DriverName() const;

 private:
  struct DeviceState;

  SdlSpeaker(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings);
  bool Start();
  SDL_AudioSpec WantedSpec();
  // Opens a device, paused; 0 when none opens.
  static std::uint32_t OpenPaused(const SdlAudioLibrary& sdl, const SDL_AudioSpec& wanted);
  // Reopens the device on a thread that the speaker may leave behind: a
  // device that opens after the speaker is gone is closed unstarted.
  static void Reopen(const SdlAudioLibrary& sdl, const SDL_AudioSpec& wanted,
                     const std::shared_ptr<DeviceState>& state);
  // The speaker's own thread: closes the device after the rest, opens it
  // again for the next tone.
  void KeepDevice();
  // Takes into use the device a finished reopening left (0 when it opened
  // none).
  void TakeReopenedDevice();
  // How long until the device may close; zero when it may close now, and
  // from then on the callback takes no tone.
  std::chrono::nanoseconds RestLeft();
  // With no device: the queued tones pass in their time, unheard.
  void PlaySilently();
  // One queued tone passes in its time, unheard; false when none is queued
  // or the speaker is closing.
  bool PassOneTone();
  static void FillBuffer(void* speaker, std::uint8_t* stream, int length);

  const SdlAudioLibrary& sdl_;
  SdlSpeakerSettings settings_;

  ToneQueue queue_;
  Synthesiser synthesiser_{queue_};
  bool audioStarted_ = false;

  // Shared with a reopening thread, which may outlive the speaker.
  std::shared_ptr<DeviceState> state_;
  std::uint32_t device_ = 0;  // 0 while closed; guarded by the state's mutex
  std::thread keeper_;

  std::mutex buffersMutex_;  // held through each callback
  std::condition_variable bufferFilled_;
  std::int64_t silentSamples_ = 0;  // handed to the device since the last sound
  bool closing_ = false;            // the callback takes no more tones
};

}  // namespace knoopspel

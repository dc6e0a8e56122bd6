#pragma once
// A speaker without sound: a thread lets each queued tone take its real
// time, so Tone blocks on a full queue and Drain waits exactly as with sound.
#include <chrono>
#include <thread>

#include "console/speaker.h"
#include "sound/tone_queue.h"

namespace knoopspel {

class SilentSpeaker : public Speaker {
 public:
  SilentSpeaker();
  // Stops at once; tones still queued are dropped.
  ~SilentSpeaker() override;

  void Tone(double frequency, double ticks) override;
  void Drain() override;
  // Whether every queued tone has played.
  bool Idle();

 private:
  void PlayTones();

  ToneQueue queue_;
  std::thread player_;
};

}  // namespace knoopspel

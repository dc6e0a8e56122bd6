#pragma once
// A speaker without sound: each queued tone takes its real time on the tone
// schedule, so Tone blocks on a full queue and Drain waits exactly as with
// sound, and nothing runs between the calls.
#include "console/speaker.h"
#include "console/system_clock.h"
#include "console/tone_schedule.h"

namespace knoopspel {

class SilentSpeaker : public Speaker {
 public:
  void Tone(double frequency, double ticks) override;
  void Drain() override;
  // Whether every queued tone has played.
  bool Idle() { return !schedule_.Busy(); }

 private:
  ToneSchedule schedule_{MonotonicSeconds};
};

}  // namespace knoopspel

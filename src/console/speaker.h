#pragma once
// Where the terminal console's tones go. Tone returns at once and blocks only
// while 32 tones are queued; Drain waits until every queued tone has played.
#include <memory>

namespace knoopspel {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(double frequency, double ticks) = 0;
  virtual void Drain() = 0;
};

// The speaker for the terminal: real sound where a device opens, otherwise
// (or when silent) a speaker that keeps the queue's timing without sound.
// The device is looked for in the background, so that start-up does not
// wait for it; the first tone waits if need be.
std::unique_ptr<Speaker> OpenSpeaker(bool silent);

// Looks for the device now: SDL's audio, else its dummy driver, else silence.
std::unique_ptr<Speaker> OpenSoundDevice();

}  // namespace knoopspel

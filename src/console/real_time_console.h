#pragma once
// What the consoles on the machine itself share (the terminal, the window):
// the local time of day, the speaker, and the waits, timed on the monotonic
// clock. A front end says only how it takes what has come (keys, signals,
// window events) and how it blocks until more comes or a deadline passes.
#include <memory>

#include "console/console.h"
#include "console/speaker.h"

namespace knoopspel {

class RealTimeConsole : public Console {
 protected:
  // Opens the speaker: the front end calls it at the step of its set-up
  // from which on tones may sound.
  void OpenSpeaker(const SpeakerOpener& open) { speaker_ = open(); }

  // Takes whatever has come, without blocking.
  virtual void TakeInput() = 0;
  // Blocks until something comes or `deadline` passes (monotonic seconds,
  // UntilKey for no deadline), then takes what came. May return sooner.
  virtual void AwaitInput(double deadline) = 0;
  // Milliseconds from now until `deadline`, rounded up, for poll() and its
  // kind; -1 for no deadline.
  static int MillisecondsUntil(double deadline);

  void GatherKeys(double longestWait) final;
  // Keys that come meanwhile are gathered and stay queued, in order, for
  // the screen.
  void Sleep(double seconds) final;
  double TimeOfDay() final;
  void QueueTone(double frequency, double ticks) final;
  void WaitForTones() final;

 private:
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace knoopspel

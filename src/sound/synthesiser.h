#pragma once
// Turns the tone queue into sound: mono, signed 16-bit samples at 44100 Hz,
// a square wave per tone. Tones that follow each other without a gap form a
// run: the phase carries on from tone to tone, and each tone ends at the
// sample given by the run's total length so far, so a run of short tones
// does not drift. The sound fades in and out over a millisecond and a half
// only where it meets silence. An empty queue gives silence, and the next
// tone starts at the next sample asked for.
#include <cstdint>
#include <span>

#include "sound/tone_queue.h"

namespace knoopspel {

class Synthesiser {
 public:
  static constexpr int SampleRate = 44100;
  static constexpr double HighestCarried = SampleRate / 2.0;  // higher tones play as silence
  static constexpr std::int16_t Peak = 7500;                  // about 23 % of full scale
  static constexpr int RampSamples = 66;                      // 1.5 ms

  explicit Synthesiser(ToneQueue& queue) : queue_(queue) {}

  // Fills `out` with the next samples, taking tones from the queue and
  // reporting each one finished once its last sample is written. Returns how
  // many samples, from the start of `out`, belong to tones (an inaudible
  // tone's included); the rest is the silence of an empty queue.
  std::size_t Render(std::span<std::int16_t> out);

 private:
  bool StartTone();
  void FinishTone();
  void LookAhead();
  std::int16_t NextSample();

  ToneQueue& queue_;
  bool sounding_ = false;   // a tone is under way
  bool runGoesOn_ = false;  // another tone was queued behind this one
  bool lookedAhead_ = false;
  bool fadeIn_ = false;
  bool fadeOut_ = false;
  bool audible_ = false;
  bool previousAudible_ = false;
  double frequency_ = 0;
  double runTicks_ = 0;         // length of the run up to the end of this tone
  std::int64_t runSample_ = 0;  // samples written since the run began
  std::int64_t toneStart_ = 0;
  std::int64_t toneEnd_ = 0;
  std::int64_t rampLength_ = 0;
  double phase_ = 0;  // position in the wave's cycle, 0 to 1
};

}  // namespace knoopspel

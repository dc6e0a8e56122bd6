#include "sound/synthesiser.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace knoopspel {

std::size_t Synthesiser::Render(std::span<std::int16_t> out) {
  std::size_t written = 0;
  while (written < out.size()) {
    if (!sounding_ && !StartTone()) break;
    if (runSample_ < toneEnd_) out[written++] = NextSample();
    if (runSample_ == toneEnd_) FinishTone();
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), 0);
  return written;
}

bool Synthesiser::StartTone() {
  std::optional<QueuedTone> tone = queue_.TryTake();
  if (!tone) return false;
  if (!runGoesOn_) {  // after silence
    runTicks_ = 0;
    runSample_ = 0;
    phase_ = 0;
    previousAudible_ = false;
  }
  frequency_ = tone->frequency;
  audible_ = frequency_ <= HighestCarried;
  runTicks_ += tone->ticks;
  toneStart_ = runSample_;
  toneEnd_ = std::llround(runTicks_ / ticks::PerSecond * SampleRate);
  rampLength_ = std::min<std::int64_t>(RampSamples, (toneEnd_ - toneStart_) / 2);
  fadeIn_ = audible_ && !previousAudible_;
  fadeOut_ = false;
  lookedAhead_ = false;
  sounding_ = true;
  return true;
}

// Decided when the fade-out would begin: whether the run goes on behind this
// tone, and so whether the tone has to fade into silence.
void Synthesiser::LookAhead() {
  std::optional<QueuedTone> next = queue_.PeekNext();
  runGoesOn_ = next.has_value();
  fadeOut_ = audible_ && !(next && next->frequency <= HighestCarried);
  lookedAhead_ = true;
}

void Synthesiser::FinishTone() {
  if (!lookedAhead_) LookAhead();
  queue_.Finish();
  previousAudible_ = audible_;
  sounding_ = false;
}

std::int16_t Synthesiser::NextSample() {
  if (!lookedAhead_ && runSample_ >= toneEnd_ - rampLength_) LookAhead();
  std::int64_t fromStart = runSample_ - toneStart_;
  std::int64_t toEnd = toneEnd_ - 1 - runSample_;
  ++runSample_;
  if (!audible_) return 0;

  double gain = 1;
  if (fadeIn_ && fromStart < rampLength_)
    gain = (static_cast<double>(fromStart) + 0.5) / static_cast<double>(rampLength_);
  if (fadeOut_ && toEnd < rampLength_)
    gain = std::min(gain, (static_cast<double>(toEnd) + 0.5) / static_cast<double>(rampLength_));
  double level = phase_ < 0.5 ? Peak : -Peak;
  phase_ += frequency_ / SampleRate;
  phase_ -= std::floor(phase_);
  return static_cast<std::int16_t>(std::lround(level * gain));
}

}  // namespace knoopspel

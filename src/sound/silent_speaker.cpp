#include "sound/silent_speaker.h"

#include "console/console.h"

namespace knoopspel {

SilentSpeaker::SilentSpeaker() : player_([this] { PlayTones(); }) {}

SilentSpeaker::~SilentSpeaker() {
  queue_.Close();
  player_.join();
}

void SilentSpeaker::Tone(double frequency, double ticks) { queue_.Push({frequency, ticks}); }

void SilentSpeaker::Drain() { queue_.WaitUntilEmpty(); }

bool SilentSpeaker::Idle() { return queue_.Size() == 0; }

void SilentSpeaker::PlayTones() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point end = Clock::now();
  for (;;) {
    // A tone already waiting starts where the last one ended, so a run of
    // tones keeps its total length however late this thread wakes up.
    Clock::time_point start = end;
    std::optional<QueuedTone> tone = queue_.TryTake();
    if (!tone) {
      tone = queue_.WaitTake();
      if (!tone) return;
      start = Clock::now();
    }
    end = start +
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tone->ticks / ticks::PerSecond));
    if (queue_.WaitClosedUntil(end)) return;
    queue_.Finish();
  }
}

}  // namespace knoopspel

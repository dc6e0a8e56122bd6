#include "sound/silent_speaker.h"

#include <chrono>
#include <thread>

#include "console/console.h"

namespace knoopspel {

namespace {

void SleepUntil(double moment) {
  for (double left = moment - MonotonicSeconds(); left > 0; left = moment - MonotonicSeconds())
    std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

}  // namespace

void SilentSpeaker::Tone(double frequency, double ticks) {
  CheckTone(frequency, ticks);
  SleepUntil(schedule_.RoomAt());
  schedule_.Add(ticks / ticks::PerSecond);
}

void SilentSpeaker::Drain() { SleepUntil(schedule_.EndsAt()); }

}  // namespace knoopspel

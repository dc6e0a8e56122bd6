#include "console/real_time_console.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "console/system_clock.h"

namespace knoopspel {

int RealTimeConsole::MillisecondsUntil(double deadline) {
  if (deadline == UntilKey) return -1;
  const double left = std::ceil((deadline - MonotonicSeconds()) * 1000);
  return static_cast<int>(std::clamp(left, 0.0, double(INT_MAX)));
}

void RealTimeConsole::GatherKeys(double longestWait) {
  TakeInput();
  if (longestWait <= 0) return;
  const double deadline = MonotonicSeconds() + longestWait;
  while (!HasKeys() && MonotonicSeconds() < deadline) AwaitInput(deadline);
}

void RealTimeConsole::Sleep(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  while (MonotonicSeconds() < end) AwaitInput(end);
}

double RealTimeConsole::TimeOfDay() { return LocalTimeOfDay(); }

void RealTimeConsole::QueueTone(double frequency, double ticks) { speaker_->Tone(frequency, ticks); }

void RealTimeConsole::WaitForTones() { speaker_->Drain(); }

}  // namespace knoopspel

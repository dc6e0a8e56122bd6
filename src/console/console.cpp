#include "console/console.h"

#include <utility>

namespace knoopspel {

void CheckTone(double frequency, double ticks) {
  if (!(frequency >= LowestToneFrequency && frequency <= HighestToneFrequency))
    throw std::out_of_range("tone frequency outside 37-32767 Hz");
  if (!(ticks >= 0 && ticks <= LongestToneTicks)) throw std::out_of_range("tone length outside 0-65535 ticks");
}

Key Console::ReadKey() {
  Present();
  const double longestWait = lastPollEmpty_ ? LongestWait() : 0;
  ForgetClockLook();
  GatherKeys(longestWait);
  lastPollEmpty_ = keys_.empty();
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Console::KeyWaiting() {
  Present();
  ForgetClockLook();
  GatherKeys(0);
  lastPollEmpty_ = keys_.empty();
  return !keys_.empty();
}

double Console::LongestWait() {
  if (!clockReadSincePoll_) return UntilKey;
  const double timeOfDay = TimeOfDay();
  return wakeReading_ ? ticks::UntilReading(*wakeReading_, timeOfDay) : ticks::UntilNextReading(timeOfDay);
}

void Console::ForgetClockLook() {
  clockReadSincePoll_ = false;
  wakeReading_.reset();
}

double Console::Clock() {
  clockReadSincePoll_ = true;
  wakeReading_.reset();
  return ticks::ClockReading(TimeOfDay());
}

void Console::WakeAtReading(double reading) { wakeReading_ = reading; }

void Console::Tone(double frequency, double ticks) {
  CheckTone(frequency, ticks);
  QueueTone(frequency, ticks);
}

void Console::DrainTones() {
  Present();
  WaitForTones();
}

void Console::Wait(double seconds) {
  Present();
  Sleep(ticks::WaitLength(seconds));
}

bool DiscardWaitingKeys(Console& console) {
  bool escape = false;
  while (console.KeyWaiting())
    if (console.ReadKey() == keys::Escape) escape = true;
  return escape;
}

}  // namespace knoopspel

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
  const bool clockRead = std::exchange(clockReadSincePoll_, false);
  if (!lastPollEmpty_)
    GatherKeys(PollWait::Never);
  else
    GatherKeys(clockRead ? PollWait::UntilKeyOrReading : PollWait::UntilKey);
  lastPollEmpty_ = keys_.empty();
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Console::KeyWaiting() {
  Present();
  clockReadSincePoll_ = false;
  GatherKeys(PollWait::Never);
  lastPollEmpty_ = keys_.empty();
  return !keys_.empty();
}

double Console::Clock() {
  clockReadSincePoll_ = true;
  return ReadClock();
}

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

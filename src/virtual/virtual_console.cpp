/*
 * Runs a console on simulated time: `elapsed_` moves only in Advance, which also hands over the
 * scripted keys that have fallen due. Polls, sleeps and waits for tones all pass their time
 * through it, so keys can arrive during each of them. The tone schedule reads the same clock.
 */
#include "virtual/virtual_console.h"

#include <algorithm>

namespace knoopspel {

VirtualConsole::VirtualConsole(double clockAtStart, bool monochrome)
    : clockAtStart_(clockAtStart), monochrome_(monochrome) {}

void VirtualConsole::PressKey(Key key, double at) {
  // Goes in behind keys with the same time, so keys scripted for one moment arrive in the order
  // they were scripted.
  auto later = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                                [](double t, const ScriptedKey& k) { return t < k.at; });
  scheduled_.insert(later, ScriptedKey{key, at});
  lastScripted_ = std::max(lastScripted_, at);
}

void VirtualConsole::Type(std::string_view text, double at, double gap) {
  for (char c : text) {
    PressKey(c, at);
    at += gap;
  }
}

// With the last key at 2.0 and the clock at 5.0, a delay of 0.5 gives 5.5.
void VirtualConsole::PressKeyAfter(Key key, double delay) { PressKey(key, std::max(lastScripted_, elapsed_) + delay); }

void VirtualConsole::Advance(double seconds) {
  elapsed_ += seconds;
  while (!scheduled_.empty() && scheduled_.front().at <= elapsed_) {
    AddKey(scheduled_.front().key);
    scheduled_.erase(scheduled_.begin());
  }
}

void VirtualConsole::Present() {
  // Equal versions mean equal cells: both start blank at version 0.
  if (presented_.Version() != screen_.Version()) presented_ = screen_;
  if (onPresent) onPresent(presented_);
}

// A poll takes PollStep; one that may wait and finds no key goes on to the
// next scripted key or its deadline, whichever comes first.
void VirtualConsole::GatherKeys(double longestWait) {
  ++polls_;
  const double deadline = elapsed_ + longestWait;
  Advance(PollStep);
  // The step just taken counts towards the wait, so a `longestWait` of 0 never gets here.
  if (!HasKeys() && deadline > elapsed_) {
    ++waitingPolls_;
    // With no key left, aims one step past the idle limit, as the check below needs the limit
    // exceeded, not just reached.
    const double nextKey = scheduled_.empty() ? lastScripted_ + idleLimit_ + PollStep : scheduled_.front().at;
    const double until = std::min(deadline, nextKey);
    if (until > elapsed_) Advance(until - elapsed_);
  }
  if (!HasKeys() && scheduled_.empty() && elapsed_ > lastScripted_ + idleLimit_)
    throw ScriptExhausted("the screen went on polling after the last scripted key");
}

void VirtualConsole::QueueTone(double frequency, double ticks) {
  const double room = schedule_.RoomAt();
  if (room > elapsed_) Advance(room - elapsed_);
  const ToneSchedule::Placed placed = schedule_.Add(ticks / ticks::PerSecond);
  // `elapsed_` is read after any wait for room, so `queuedAt` includes that wait.
  tones_.push_back(RecordedTone{frequency, ticks, elapsed_, placed.start});
}

void VirtualConsole::WaitForTones() {
  if (schedule_.EndsAt() > elapsed_) Advance(schedule_.EndsAt() - elapsed_);
}

double VirtualConsole::TimeOfDay() { return clockAtStart_ + elapsed_; }

void VirtualConsole::Sleep(double seconds) { Advance(seconds); }

}  // namespace knoopspel

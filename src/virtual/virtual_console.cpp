#include "virtual/virtual_console.h"

#include <algorithm>

namespace knoopspel {

VirtualConsole::VirtualConsole(double clockAtStart, bool monochrome)
    : clockAtStart_(clockAtStart), monochrome_(monochrome) {}

void VirtualConsole::PressKey(Key key, double at) {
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

void VirtualConsole::GatherKeys(PollWait) {
  Advance(PollStep);
  if (!HasKeys() && scheduled_.empty() && elapsed_ > lastScripted_ + idleLimit_)
    throw ScriptExhausted("the screen went on polling after the last scripted key");
}

void VirtualConsole::QueueTone(double frequency, double ticks) {
  auto forgetFinished = [&] {
    while (!queuedEnds_.empty() && queuedEnds_.front() <= elapsed_) queuedEnds_.pop_front();
  };
  forgetFinished();
  if (queuedEnds_.size() >= ToneQueuePlaces) {
    Advance(queuedEnds_.front() - elapsed_);
    forgetFinished();
  }
  const double start = std::max(elapsed_, queueEnd_);
  tones_.push_back(RecordedTone{frequency, ticks, elapsed_, start});
  queueEnd_ = start + ticks / ticks::PerSecond;
  queuedEnds_.push_back(queueEnd_);
}

void VirtualConsole::WaitForTones() {
  if (queueEnd_ > elapsed_) Advance(queueEnd_ - elapsed_);
}

double VirtualConsole::ReadClock() { return ticks::ClockReading(clockAtStart_ + elapsed_); }

void VirtualConsole::Sleep(double seconds) { Advance(seconds); }

}  // namespace knoopspel

#include "console/virtual_console.h"

#include <algorithm>

namespace knoopspel {

namespace {
constexpr std::size_t ToneQueueSize = 32;
}

VirtualConsole::VirtualConsole(double clockAtStart, bool monochrome)
    : clockAtStart_(clockAtStart), monochrome_(monochrome) {}

void VirtualConsole::PressKey(std::string key, double at) {
  auto later = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                                [](double t, const ScriptedKey& k) { return t < k.at; });
  scheduled_.insert(later, ScriptedKey{std::move(key), at});
  lastScripted_ = std::max(lastScripted_, at);
}

void VirtualConsole::Type(std::string_view text, double at, double gap) {
  for (char c : text) {
    PressKey(std::string(1, c), at);
    at += gap;
  }
}

void VirtualConsole::PressKeyAfter(std::string key, double delay) {
  PressKey(std::move(key), std::max(lastScripted_, elapsed_) + delay);
}

void VirtualConsole::Advance(double seconds) {
  elapsed_ += seconds;
  while (!scheduled_.empty() && scheduled_.front().at <= elapsed_) {
    arrived_.push_back(std::move(scheduled_.front().key));
    scheduled_.erase(scheduled_.begin());
  }
}

void VirtualConsole::Poll() {
  Advance(PollStep);
  if (arrived_.empty() && scheduled_.empty() && elapsed_ > lastScripted_ + idleLimit_)
    throw ScriptExhausted("the screen went on polling after the last scripted key");
}

std::string VirtualConsole::ReadKey() {
  Poll();
  if (arrived_.empty()) return "";
  std::string key = std::move(arrived_.front());
  arrived_.pop_front();
  return key;
}

bool VirtualConsole::KeyWaiting() {
  Poll();
  return !arrived_.empty();
}

void VirtualConsole::Tone(double frequency, double ticks) {
  if (frequency < 37 || frequency > 32767) throw std::out_of_range("tone frequency outside 37-32767 Hz");
  auto forgetFinished = [&] {
    while (!queuedEnds_.empty() && queuedEnds_.front() <= elapsed_) queuedEnds_.pop_front();
  };
  forgetFinished();
  if (queuedEnds_.size() >= ToneQueueSize) {
    Advance(queuedEnds_.front() - elapsed_);
    forgetFinished();
  }
  const double start = std::max(elapsed_, queueEnd_);
  tones_.push_back(RecordedTone{frequency, ticks, elapsed_, start});
  queueEnd_ = start + ticks / ticks::PerSecond;
  queuedEnds_.push_back(queueEnd_);
}

void VirtualConsole::DrainTones() {
  if (queueEnd_ > elapsed_) Advance(queueEnd_ - elapsed_);
}

double VirtualConsole::Clock() { return ticks::ClockReading(clockAtStart_ + elapsed_); }

void VirtualConsole::Wait(double seconds) { Advance(ticks::WaitLength(seconds)); }

}  // namespace knoopspel

#include "sound/tone_queue.h"

namespace knoopspel {

bool ToneQueue::Push(QueuedTone tone) {
  CheckTone(tone.frequency, tone.ticks);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || tones_.size() < Capacity; });
  if (closed_) return false;
  tones_.push_back(tone);
  changed_.notify_all();
  return true;
}

std::optional<QueuedTone> ToneQueue::TryTake() {
  std::lock_guard lock(mutex_);
  if (closed_ || handedOut_ == tones_.size()) return std::nullopt;
  return tones_[handedOut_++];
}

std::optional<QueuedTone> ToneQueue::WaitTake() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || handedOut_ < tones_.size(); });
  if (closed_) return std::nullopt;
  return tones_[handedOut_++];
}

std::optional<QueuedTone> ToneQueue::PeekNext() {
  std::lock_guard lock(mutex_);
  if (closed_ || handedOut_ == tones_.size()) return std::nullopt;
  return tones_[handedOut_];
}

void ToneQueue::Finish() {
  std::lock_guard lock(mutex_);
  if (handedOut_ == 0) return;
  tones_.pop_front();
  --handedOut_;
  changed_.notify_all();
}

void ToneQueue::WaitUntilEmpty() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || tones_.empty(); });
}

bool ToneQueue::WaitClosedUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [&] { return closed_; });
}

void ToneQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  tones_.clear();
  handedOut_ = 0;
  changed_.notify_all();
}

std::size_t ToneQueue::Size() {
  std::lock_guard lock(mutex_);
  return tones_.size();
}

}  // namespace knoopspel

#pragma once
// The tones waiting for the speaker, shared by the program thread, which
// pushes them, and the thread that plays them. A tone counts as queued from
// its Push until the player reports it finished, so the 32 places include the
// tone that is sounding.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "console/console.h"

namespace knoopspel {

struct QueuedTone {
  double frequency;  // Hz
  double ticks;      // clock ticks, fractions allowed
  bool operator==(const QueuedTone&) const = default;
};

class ToneQueue {
 public:
  static constexpr std::size_t Capacity = ToneQueuePlaces;

  // Queues a tone; waits while Capacity tones are queued. Throws
  // std::out_of_range for a tone CheckTone refuses. Returns false, dropping the tone, once the queue is closed.
  bool Push(QueuedTone tone);

  // The player's side, in order: Take hands out the oldest tone not yet
  // handed out, Finish reports the oldest handed-out tone as played.
  std::optional<QueuedTone> TryTake();
  // Waits for a tone to take; nullopt once the queue is closed.
  std::optional<QueuedTone> WaitTake();
  // The tone the next Take would hand out, left in place.
  std::optional<QueuedTone> PeekNext();
  void Finish();

  // Waits until every queued tone has finished, or the queue is closed.
  void WaitUntilEmpty();
  // Waits until `deadline`; true if the queue was closed before it.
  bool WaitClosedUntil(std::chrono::steady_clock::time_point deadline);

  // Wakes every waiter; from now on nothing waits and nothing is queued.
  void Close();

  std::size_t Size();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QueuedTone> tones_;  // oldest first, handed-out ones at the front
  std::size_t handedOut_ = 0;
  bool closed_ = false;
};

}  // namespace knoopspel

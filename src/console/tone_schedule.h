#pragma once
// When the tones of a console's queue sound, worked out on a clock of the
// console's choosing (real seconds, page seconds, virtual seconds): each tone
// starts as soon as it is queued, or, when the speaker is still busy, where
// the tone before it ends; ToneQueuePlaces tones at most are queued at once.
// The schedule only computes; the console waits where it says.
#include <deque>
#include <functional>
#include <limits>

namespace knoopspel {

class ToneSchedule {
 public:
  // `now` reads the clock the schedule's times are on.
  explicit ToneSchedule(std::function<double()> now) : now_(std::move(now)) {}

  struct Placed {
    double start, end;
    bool follows;  // it starts where the tone before it ends, without a gap
  };

  // When a tone may be queued: now, or when the first queued tone ends while
  // every place is taken.
  double RoomAt();
  // Queues a tone of `seconds`, or, while every place is still taken, the
  // tone is placed as if queued once the first ends (see RoomAt).
  Placed Add(double seconds);
  // When the last queued tone ends; in the past while none is queued.
  double EndsAt() const { return end_; }
  // Whether a queued tone has yet to end.
  bool Busy() { return end_ > now_(); }

 private:
  void ForgetEnded(double now);

  std::function<double()> now_;
  std::deque<double> ends_;  // of the tones queued, first to last
  double end_ = -std::numeric_limits<double>::infinity();
};

}  // namespace knoopspel

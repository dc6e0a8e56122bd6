#include "console/tone_schedule.h"

#include <algorithm>

#include "console/console.h"

namespace knoopspel {

void ToneSchedule::ForgetEnded(double now) {
  while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
}

double ToneSchedule::RoomAt() {
  const double now = now_();
  ForgetEnded(now);
  return ends_.size() < ToneQueuePlaces ? now : ends_.front();
}

ToneSchedule::Placed ToneSchedule::Add(double seconds) {
  const double queuedAt = RoomAt();
  ForgetEnded(queuedAt);
  const bool follows = end_ > queuedAt;
  const double start = follows ? end_ : queuedAt;
  end_ = start + seconds;
  ends_.push_back(end_);
  return Placed{start, end_, follows};
}

}  // namespace knoopspel

/*
 * Drives the schedule with a clock that the tests set by hand, so nothing waits for real time.
 * They queue tones, move now_ and check where a tone lands and when a place comes free. The times
 * are binary fractions, so comparing doubles exactly works.
 */
#include "console/tone_schedule.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace knoopspel {
namespace {

class ToneScheduleTest : public ::testing::Test {
 protected:
  double now_ = 5;
  ToneSchedule schedule_{[this] { return now_; }};
};

TEST_F(ToneScheduleTest, ATonePlaysAtOnceOrWhereTheOneBeforeEnds) {
  const ToneSchedule::Placed first = schedule_.Add(0.5);
  EXPECT_EQ(first.start, 5);
  EXPECT_EQ(first.end, 5.5);
  EXPECT_FALSE(first.follows);
  now_ = 5.25;
  const ToneSchedule::Placed second = schedule_.Add(0.25);
  EXPECT_EQ(second.start, 5.5);
  EXPECT_EQ(second.end, 5.75);
  EXPECT_TRUE(second.follows);
  EXPECT_EQ(schedule_.EndsAt(), 5.75);
  now_ = 6;
  EXPECT_FALSE(schedule_.Busy());
  const ToneSchedule::Placed third = schedule_.Add(0.125);
  EXPECT_EQ(third.start, 6) << "after silence the next tone starts when queued";
  EXPECT_FALSE(third.follows);
  EXPECT_TRUE(schedule_.Busy());
}

TEST_F(ToneScheduleTest, AFullQueueHasRoomWhenItsFirstToneEnds) {
  // The clock stands still here, so tone i ends at 5.25 + 0.25 * i and none ends while the queue
  // fills.
  for (std::size_t i = 0; i < ToneQueuePlaces; ++i) {
    EXPECT_EQ(schedule_.RoomAt(), now_) << "place " << i;
    schedule_.Add(0.25);
  }
  EXPECT_EQ(schedule_.RoomAt(), 5.25);
  now_ = 5.25;
  EXPECT_EQ(schedule_.RoomAt(), 5.25);
  // One place is free, but the tone still waits for those queued before it.
  EXPECT_EQ(schedule_.Add(0.25).start, 5 + 0.25 * ToneQueuePlaces);
  EXPECT_EQ(schedule_.RoomAt(), 5.5);
}

TEST_F(ToneScheduleTest, NothingQueuedEndsInThePast) {
  EXPECT_FALSE(schedule_.Busy());
  EXPECT_LT(schedule_.EndsAt(), now_);
  EXPECT_EQ(schedule_.RoomAt(), now_);
}

}  // namespace
}  // namespace knoopspel

/*
 * Checks how a GameClock turns the readings of a virtual console into counted seconds, a number on
 * row 21 and a click for each second. Console time moves through waits and key polls, while the
 * count moves through AdvanceClock, so the helpers interleave the two and the tests compare count,
 * screen and recorded tones with console time. The same counting is then checked for sleeping
 * polls and across midnight, where the clock reading falls back to zero.
 */
#include "game/game_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

constexpr double Tick = 1 / ticks::PerSecond;

struct ElapsedCase {
  double reading;
  double start;
  long long expected;
};

void PrintTo(const ElapsedCase& c, std::ostream* os) { *os << "reading " << c.reading << " from " << c.start; }

class ElapsedWholeSecondsTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedWholeSecondsTest, RoundsTheDistanceHalfToEven) {
  const ElapsedCase& c = GetParam();
  EXPECT_EQ(ElapsedWholeSeconds(c.reading, c.start), c.expected);
}

// Ties separate the rounding rules: distances 0.5, 1.5, 2.5 and 3.5 give 0, 2, 2 and 4, where
// rounding half up would give 1, 2, 3 and 4. The readings 100.49 and 100.51 pin both sides of the
// first tie.
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedWholeSecondsTest,
                         ::testing::Values(ElapsedCase{100.0, 100.0, 0}, ElapsedCase{100.49, 100.0, 0},
                                           ElapsedCase{100.5, 100.0, 0}, ElapsedCase{100.51, 100.0, 1},
                                           ElapsedCase{101.5, 100.0, 2}, ElapsedCase{102.5, 100.0, 2},
                                           ElapsedCase{103.5, 100.0, 4},
                                           // a reading below the start (after midnight) counts its distance
                                           ElapsedCase{97.5, 100.0, 2}, ElapsedCase{0.0, 86390.25, 86390},
                                           // far outside 16 bits
                                           ElapsedCase{40000.4, 0.0, 40000}, ElapsedCase{86399.9, 0.0, 86400}));

class GameClockTest : public ::testing::Test {
 protected:
  // clock_ is built from console_, and members are constructed in the order of their declaration,
  // so console_ must stay declared first.
  explicit GameClockTest(double clockAtStart = 10 * 3600.0) : console_(clockAtStart), clock_(console_) {}

  // The answer field's way of waiting: a clock step before every keyboard poll.
  void PollFor(double seconds) {
    const double until = console_.Elapsed() + seconds;
    while (console_.Elapsed() < until) {
      clock_.AdvanceClock();
      console_.KeyWaiting();
    }
  }

  // Coarser steps for long games, the way a clocked wait calls it.
  void StepFor(double seconds) {
    console_.SetIdleLimit(seconds + 1);
    const double until = console_.Elapsed() + seconds;
    // Step 0 clears the tones too, so after this helper Clicks() no longer holds the whole game
    // and cannot be compared with TotalTime.
    for (int step = 0; console_.Elapsed() < until; ++step) {
      clock_.AdvanceClock();
      console_.Wait(0.1);
      if (step % 1000 == 0) console_.ClearTones();  // keeps the recorded queue short
    }
  }

  std::vector<RecordedTone> Clicks() const {
    std::vector<RecordedTone> clicks;
    for (const auto& tone : console_.Tones())
      if (tone.frequency == 250 && tone.ticks == 0.2) clicks.push_back(tone);
    return clicks;
  }

  std::string ShownTime() const { return RowUtf8(console_.Screen(), 21, 71, 75); }

  VirtualConsole console_;
  GameClock clock_;
};

TEST_F(GameClockTest, StartShowsTheLabelAndZeroInYellowOnBlack) {
  clock_.TotalTime = 77;
  clock_.StartClock();
  EXPECT_EQ(clock_.TotalTime, 0);
  EXPECT_EQ(clock_.LastClockSecond, 0);
  EXPECT_EQ(RowUtf8(console_.Screen(), 21, 60, 75), "Tijd......:    0");
  EXPECT_TRUE(RowHasColours(console_.Screen(), 21, 60, 75, 14, 0));
  EXPECT_FALSE(console_.Screen().CursorVisible());
  EXPECT_TRUE(console_.Tones().empty());
}

TEST_F(GameClockTest, CountsEachSecondAboutHalfASecondLateWithAClick) {
  clock_.StartClock();
  // The rounded distance changes at about each half second: the count becomes 1 near 0.5 s and 10
  // near 9.5 s. Ten seconds of polling therefore hold ten clicks, and the eleventh is not due
  // until 10.5 s.
  PollFor(10.0);
  EXPECT_EQ(clock_.TotalTime, 10);
  EXPECT_EQ(ShownTime(), "   10");
  const auto clicks = Clicks();
  ASSERT_EQ(clicks.size(), 10u);
  for (std::size_t k = 0; k < clicks.size(); ++k) EXPECT_NEAR(clicks[k].queuedAt, k + 0.5, Tick) << "second " << k + 1;
}

TEST_F(GameClockTest, TimeWithoutCallsIsNotCountedAndACallAddsAtMostOne) {
  clock_.StartClock();
  console_.Wait(30);
  EXPECT_EQ(clock_.TotalTime, 0);
  EXPECT_EQ(ShownTime(), "    0");
  // A step adds one if the rounded second has changed since the last step, however large the gap.
  // After 30 s without calls the first step therefore gives 1, and the hundred that follow see the
  // same second and add nothing.
  clock_.AdvanceClock();
  EXPECT_EQ(clock_.TotalTime, 1);
  for (int call = 0; call < 100; ++call) clock_.AdvanceClock();  // no time passes between these
  EXPECT_EQ(clock_.TotalTime, 1);
  console_.Wait(100);
  EXPECT_EQ(clock_.TotalTime, 1);
  clock_.AdvanceClock();
  EXPECT_EQ(clock_.TotalTime, 2);
  EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(GameClockTest, ClockedWaitLastsAboutTwoAndAHalfSecondsWithTheClockRunning) {
  clock_.StartClock();
  clock_.WaitWithClock();
  EXPECT_GE(console_.Elapsed(), 2.5);
  EXPECT_LE(console_.Elapsed(), 2.75);
  EXPECT_GE(clock_.TotalTime, 2);
  EXPECT_LE(clock_.TotalTime, 3);
  EXPECT_EQ(Clicks().size(), static_cast<std::size_t>(clock_.TotalTime));
}

TEST_F(GameClockTest, PenaltyAddsExactlyItsSecondsThenResynchronises) {
  clock_.StartClock();
  PollFor(2.2);
  ASSERT_EQ(clock_.TotalTime, 2);
  console_.Wait(0.9);  // real time before the penalty is not counted either
  const double penaltyStart = console_.Elapsed();
  clock_.AddPenalty(50);
  EXPECT_EQ(clock_.TotalTime, 52);
  EXPECT_EQ(ShownTime(), "   52");

  auto clicks = Clicks();
  ASSERT_EQ(clicks.size(), 52u);
  // The first two clicks belong to the polling. Penalty click k = 2 sounds at penaltyStart itself
  // and each later one a wait further on, so the last, k = 51, comes 49 waits after it.
  for (std::size_t k = 2; k < 52; ++k)
    EXPECT_NEAR(clicks[k].queuedAt, penaltyStart + (k - 2) * ticks::WaitLength(0.1), 1e-9);

  const double resynchronisedAt = console_.Elapsed();
  // A penalty must leave the clock set to the second it ends in; otherwise this step would find a
  // changed second and count a 53rd.
  clock_.AdvanceClock();
  EXPECT_EQ(clock_.TotalTime, 52);
  while (clock_.TotalTime == 52) PollFor(0.001);
  const double next = Clicks().back().queuedAt;
  EXPECT_GT(next, resynchronisedAt);
  EXPECT_LE(next, resynchronisedAt + 1 + Tick);
  EXPECT_NEAR(next - std::floor(next), 0.5, Tick) << "the next second comes at the next change of the rounded second";
}

TEST_F(GameClockTest, WideTimesFollowTheNumberFormat) {
  clock_.StartClock();
  clock_.TotalTime = 99999;
  PollFor(1.0);
  EXPECT_EQ(clock_.TotalTime, 100000);
  EXPECT_EQ(RowUtf8(console_.Screen(), 21, 60, 77), "Tijd......:%100000");
}

TEST_F(GameClockTest, TenHourGameCountsEverySecond) {
  clock_.StartClock();
  // From 10:00 to 20:00 the count reaches about 36000, beyond the 32767 of a signed 16-bit number.
  // It then has five digits, which fill the field, so ShownTime() carries no padding.
  StepFor(10 * 3600.0);
  EXPECT_NEAR(static_cast<double>(clock_.TotalTime), console_.Elapsed(), 1.0);
  EXPECT_EQ(ShownTime(), std::to_string(clock_.TotalTime));
}

struct SleepingCase {
  const char* name;
  double clockAtStart;
  double seconds;
};

void PrintTo(const SleepingCase& c, std::ostream* os) { *os << c.name; }

class SleepingPolls : public ::testing::TestWithParam<SleepingCase> {};

// The answer field polls with ReadKey, which sleeps until the reading that
// AdvanceClock names. It must count the same seconds at the same moments as
// a loop that looks every millisecond, and wake about once a second.
TEST_P(SleepingPolls, CountTheSecondsOfPollsThatNeverSleepAtTheSameMoments) {
  const SleepingCase& c = GetParam();
  VirtualConsole looking(c.clockAtStart), sleeping(c.clockAtStart);
  GameClock lookingClock(looking), sleepingClock(sleeping);
  looking.SetIdleLimit(c.seconds + 1);
  sleeping.SetIdleLimit(c.seconds + 1);
  lookingClock.StartClock();
  sleepingClock.StartClock();
  while (looking.Elapsed() < c.seconds) {
    lookingClock.AdvanceClock();
    looking.KeyWaiting();
  }
  while (sleeping.Elapsed() < c.seconds) {
    sleepingClock.AdvanceClock();
    sleeping.ReadKey();
  }
  EXPECT_EQ(sleepingClock.TotalTime, lookingClock.TotalTime);
  ASSERT_EQ(sleeping.Tones().size(), looking.Tones().size());
  for (std::size_t k = 0; k < sleeping.Tones().size(); ++k)
    EXPECT_NEAR(sleeping.Tones()[k].queuedAt, looking.Tones()[k].queuedAt, 0.002) << "second " << k + 1;
  // A sleep that ended too early would still give the right count; the number of polls is what
  // exposes it. For 60 s at most 62 polls are allowed.
  EXPECT_LE(sleeping.WaitingPolls(), c.seconds + 2);
}

INSTANTIATE_TEST_SUITE_P(Starts, SleepingPolls,
                         ::testing::Values(SleepingCase{"Morning", 10 * 3600.0, 60},
                                           SleepingCase{"BetweenTicks", 10 * 3600.0 + 0.03, 30},
                                           SleepingCase{"AcrossMidnight", ticks::SecondsPerDay - 20.3, 40},
                                           SleepingCase{"MidnightInTheFirstSecond", ticks::SecondsPerDay - 0.2, 5}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A game that reaches midnight: the clock is first left alone until shortly
// before, then polled across it.
class MidnightTest : public GameClockTest {
 protected:
  explicit MidnightTest(double clockAtStart) : GameClockTest(clockAtStart) { console_.SetIdleLimit(24 * 3600.0); }

  // Polls up to midnight; returns what the first clock step after it added.
  long long PollAcrossMidnight() {
    while (console_.Clock() > 1.0) PollFor(0.001);
    // Clock() drops from nearly 86400 to about 0 at midnight, which ends the loop above. With a
    // reading already at or below 1.0 that loop would not run at all, so the helper must be called
    // before midnight.
    const long long before = clock_.TotalTime;
    clock_.AdvanceClock();
    return clock_.TotalTime - before;
  }
};

class MidnightBeforeNineTest : public MidnightTest {
 protected:
  MidnightBeforeNineTest() : MidnightTest(5 * 3600.0) {}
};

TEST_F(MidnightBeforeNineTest, GoesOnCountingAndTheJumpAddsOne) {
  clock_.StartClock();
  console_.Wait(19 * 3600.0 - 10);
  clock_.AdvanceClock();
  ASSERT_EQ(clock_.TotalTime, 1);
  PollFor(5.0);
  EXPECT_NEAR(static_cast<double>(clock_.TotalTime), 6, 1);
  // The distance from the start drops at midnight from about 68400 to 18000 and then shrinks with
  // each second. Counting goes on only if a step reacts to a changed second rather than to a
  // larger one.
  EXPECT_EQ(PollAcrossMidnight(), 1);
  const long long atMidnight = clock_.TotalTime;
  PollFor(20.0);
  EXPECT_NEAR(static_cast<double>(clock_.TotalTime - atMidnight), 20, 1);
}

class MidnightAfterNineTest : public MidnightTest {
 protected:
  MidnightAfterNineTest() : MidnightTest(23 * 3600.0 + 59 * 60 + 30) {}
};

TEST_F(MidnightAfterNineTest, GoesOnCountingAndTheJumpAddsOne) {
  clock_.StartClock();
  PollFor(29.9);
  EXPECT_EQ(clock_.TotalTime, 30);
  // Here the distance leaps from 30 to 86370 at midnight, and this too may add only one. The count
  // before it is 30, because the changes fall near 0.5 to 29.5 s.
  EXPECT_EQ(PollAcrossMidnight(), 1);
  EXPECT_EQ(clock_.TotalTime, 31);
  PollFor(60.0);
  EXPECT_NEAR(static_cast<double>(clock_.TotalTime), 91, 1);
  EXPECT_EQ(Clicks().size(), static_cast<std::size_t>(clock_.TotalTime));
}

}  // namespace
}  // namespace knoopspel

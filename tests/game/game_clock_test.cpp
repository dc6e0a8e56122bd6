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
  explicit GameClockTest(double clockAtStart = 10 * 3600.0) : console(clockAtStart), clock(console) {}

  // The answer field's way of waiting: a clock step before every keyboard poll.
  void PollFor(double seconds) {
    const double until = console.Elapsed() + seconds;
    while (console.Elapsed() < until) {
      clock.AdvanceClock();
      console.KeyWaiting();
    }
  }

  // Coarser steps for long games, the way a clocked wait calls it.
  void StepFor(double seconds) {
    console.SetIdleLimit(seconds + 1);
    const double until = console.Elapsed() + seconds;
    for (int step = 0; console.Elapsed() < until; ++step) {
      clock.AdvanceClock();
      console.Wait(0.1);
      if (step % 1000 == 0) console.ClearTones();  // keeps the recorded queue short
    }
  }

  std::vector<RecordedTone> Clicks() const {
    std::vector<RecordedTone> clicks;
    for (const auto& tone : console.Tones())
      if (tone.frequency == 250 && tone.ticks == 0.2) clicks.push_back(tone);
    return clicks;
  }

  std::string ShownTime() const { return RowUtf8(console.Screen(), 21, 71, 75); }

  VirtualConsole console;
  GameClock clock;
};

TEST_F(GameClockTest, StartShowsTheLabelAndZeroInYellowOnBlack) {
  clock.TotalTime = 77;
  clock.StartClock();
  EXPECT_EQ(clock.TotalTime, 0);
  EXPECT_EQ(clock.LastClockSecond, 0);
  EXPECT_EQ(RowUtf8(console.Screen(), 21, 60, 75), "Tijd......:    0");
  EXPECT_TRUE(RowHasColours(console.Screen(), 21, 60, 75, 14, 0));
  EXPECT_FALSE(console.Screen().CursorVisible());
  EXPECT_TRUE(console.Tones().empty());
}

TEST_F(GameClockTest, CountsEachSecondAboutHalfASecondLateWithAClick) {
  clock.StartClock();
  PollFor(10.0);
  EXPECT_EQ(clock.TotalTime, 10);
  EXPECT_EQ(ShownTime(), "   10");
  const auto clicks = Clicks();
  ASSERT_EQ(clicks.size(), 10u);
  for (std::size_t k = 0; k < clicks.size(); ++k) EXPECT_NEAR(clicks[k].queuedAt, k + 0.5, Tick) << "second " << k + 1;
}

TEST_F(GameClockTest, TimeWithoutCallsIsNotCountedAndACallAddsAtMostOne) {
  clock.StartClock();
  console.Wait(30);
  EXPECT_EQ(clock.TotalTime, 0);
  EXPECT_EQ(ShownTime(), "    0");
  clock.AdvanceClock();
  EXPECT_EQ(clock.TotalTime, 1);
  for (int call = 0; call < 100; ++call) clock.AdvanceClock();  // no time passes between these
  EXPECT_EQ(clock.TotalTime, 1);
  console.Wait(100);
  EXPECT_EQ(clock.TotalTime, 1);
  clock.AdvanceClock();
  EXPECT_EQ(clock.TotalTime, 2);
  EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(GameClockTest, ClockedWaitLastsAboutTwoAndAHalfSecondsWithTheClockRunning) {
  clock.StartClock();
  clock.WaitWithClock();
  EXPECT_GE(console.Elapsed(), 2.5);
  EXPECT_LE(console.Elapsed(), 2.75);
  EXPECT_GE(clock.TotalTime, 2);
  EXPECT_LE(clock.TotalTime, 3);
  EXPECT_EQ(Clicks().size(), static_cast<std::size_t>(clock.TotalTime));
}

TEST_F(GameClockTest, PenaltyAddsExactlyItsSecondsThenResynchronises) {
  clock.StartClock();
  PollFor(2.2);
  ASSERT_EQ(clock.TotalTime, 2);
  console.Wait(0.9);  // real time before the penalty is not counted either
  const double penaltyStart = console.Elapsed();
  clock.AddPenalty(50);
  EXPECT_EQ(clock.TotalTime, 52);
  EXPECT_EQ(ShownTime(), "   52");

  auto clicks = Clicks();
  ASSERT_EQ(clicks.size(), 52u);
  for (std::size_t k = 2; k < 52; ++k)
    EXPECT_NEAR(clicks[k].queuedAt, penaltyStart + (k - 2) * ticks::WaitLength(0.1), 1e-9);

  const double resynchronisedAt = console.Elapsed();
  clock.AdvanceClock();
  EXPECT_EQ(clock.TotalTime, 52);
  while (clock.TotalTime == 52) PollFor(0.001);
  const double next = Clicks().back().queuedAt;
  EXPECT_GT(next, resynchronisedAt);
  EXPECT_LE(next, resynchronisedAt + 1 + Tick);
  EXPECT_NEAR(next - std::floor(next), 0.5, Tick) << "the next second comes at the next change of the rounded second";
}

TEST_F(GameClockTest, WideTimesFollowTheNumberFormat) {
  clock.StartClock();
  clock.TotalTime = 99999;
  PollFor(1.0);
  EXPECT_EQ(clock.TotalTime, 100000);
  EXPECT_EQ(RowUtf8(console.Screen(), 21, 60, 77), "Tijd......:%100000");
}

TEST_F(GameClockTest, TenHourGameCountsEverySecond) {
  clock.StartClock();
  StepFor(10 * 3600.0);
  EXPECT_NEAR(static_cast<double>(clock.TotalTime), console.Elapsed(), 1.0);
  EXPECT_EQ(ShownTime(), std::to_string(clock.TotalTime));
}

// A game that reaches midnight: the clock is first left alone until shortly
// before, then polled across it.
class MidnightTest : public GameClockTest {
 protected:
  explicit MidnightTest(double clockAtStart) : GameClockTest(clockAtStart) { console.SetIdleLimit(24 * 3600.0); }

  // Polls up to midnight; returns what the first clock step after it added.
  long long PollAcrossMidnight() {
    while (console.Clock() > 1.0) PollFor(0.001);
    const long long before = clock.TotalTime;
    clock.AdvanceClock();
    return clock.TotalTime - before;
  }
};

class MidnightBeforeNineTest : public MidnightTest {
 protected:
  MidnightBeforeNineTest() : MidnightTest(5 * 3600.0) {}
};

TEST_F(MidnightBeforeNineTest, GoesOnCountingAndTheJumpAddsOne) {
  clock.StartClock();
  console.Wait(19 * 3600.0 - 10);
  clock.AdvanceClock();
  ASSERT_EQ(clock.TotalTime, 1);
  PollFor(5.0);
  EXPECT_NEAR(static_cast<double>(clock.TotalTime), 6, 1);
  EXPECT_EQ(PollAcrossMidnight(), 1);
  const long long atMidnight = clock.TotalTime;
  PollFor(20.0);
  EXPECT_NEAR(static_cast<double>(clock.TotalTime - atMidnight), 20, 1);
}

class MidnightAfterNineTest : public MidnightTest {
 protected:
  MidnightAfterNineTest() : MidnightTest(23 * 3600.0 + 59 * 60 + 30) {}
};

TEST_F(MidnightAfterNineTest, GoesOnCountingAndTheJumpAddsOne) {
  clock.StartClock();
  PollFor(29.9);
  EXPECT_EQ(clock.TotalTime, 30);
  EXPECT_EQ(PollAcrossMidnight(), 1);
  EXPECT_EQ(clock.TotalTime, 31);
  PollFor(60.0);
  EXPECT_NEAR(static_cast<double>(clock.TotalTime), 91, 1);
  EXPECT_EQ(Clicks().size(), static_cast<std::size_t>(clock.TotalTime));
}

}  // namespace
}  // namespace knoopspel

#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/keys.h"
#include "support/key_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

struct PresentingCall {
  const char* name;
  std::function<void(Console&)> call;
};

class DrawingContract : public ::testing::TestWithParam<PresentingCall> {};

// Whatever was written is seen at the next poll, wait or drain.
TEST_P(DrawingContract, ShowsWhatWasWritten) {
  VirtualConsole console;
  console.SetIdleLimit(10);
  WriteAt(console, 3, 5, "ZICHTBAAR");
  EXPECT_EQ(console.Presented().RowText(3).substr(4, 9), std::string(9, ' '));
  GetParam().call(console);
  EXPECT_EQ(console.Presented().RowText(3).substr(4, 9), "ZICHTBAAR");
}

INSTANTIATE_TEST_SUITE_P(Calls, DrawingContract,
                         ::testing::Values(PresentingCall{"ReadKey", [](Console& c) { c.ReadKey(); }},
                                           PresentingCall{"KeyWaiting", [](Console& c) { c.KeyWaiting(); }},
                                           PresentingCall{"Wait", [](Console& c) { c.Wait(0.5); }},
                                           PresentingCall{"DrainTones", [](Console& c) { c.DrainTones(); }}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DiscardWaitingKeys, DropsEveryWaitingKeyAndTellsWhetherEscapeWasAmongThem) {
  VirtualConsole console;
  console.Type("ab", 0, 0);
  console.PressKey(keys::Escape, 0);
  console.Type("c", 0, 0);
  console.Wait(0.1);
  EXPECT_TRUE(DiscardWaitingKeys(console));
  EXPECT_EQ(console.PendingKeys(), 0u);
  console.Type("xy", console.Elapsed(), 0);
  console.Wait(0.1);
  EXPECT_FALSE(DiscardWaitingKeys(console));
  EXPECT_EQ(console.PendingKeys(), 0u);
}

struct ToneCase {
  double frequency;
  double ticks;
  bool accepted;
};

const ToneCase ToneCases[] = {
    {LowestToneFrequency, 1 / 32.0, true},
    {HighestToneFrequency, 0, true},
    {440, LongestToneTicks, true},
    {36.9, 1, false},
    {32768, 1, false},
    {std::nan(""), 1, false},
    {440, -1, false},
    {440, -0.001, false},
    {440, LongestToneTicks + 0.01, false},
    {440, 4e15, false},  // would keep the synthesiser counting samples for ever
    {440, std::numeric_limits<double>::max(), false},
    {440, std::numeric_limits<double>::infinity(), false},
    {440, -std::numeric_limits<double>::infinity(), false},
    {440, std::nan(""), false},
};

// The key pressed last is the one the player means now: a full buffer makes
// room for it by losing its oldest key.
TEST(KeyBuffer, HoldsTheLastFifteenKeys) {
  VirtualConsole console;
  console.Type("abcdefghijklmnopqrst", 0, 0);  // 20 keys while nobody reads
  console.Wait(0.1);
  std::string read;
  for (Key key = console.ReadKey(); !key.IsNone(); key = console.ReadKey()) read += static_cast<char>(key.Code());
  EXPECT_EQ(read, "fghijklmnopqrst");
  console.Type("uv", console.Elapsed(), 0);
  console.Wait(0.1);
  EXPECT_EQ(console.ReadKey(), testing::CharKey('u'));
  EXPECT_EQ(console.ReadKey(), testing::CharKey('v'));
}

// Records what each poll allowed the front end to do.
class PollRecorder : public Console {
 public:
  // One letter per poll: n must not wait, w may wait for a key, t for a key
  // or a time (the longest wait of each t in `timedWaits`).
  std::string mayWait;
  std::vector<double> timedWaits;
  std::string keys;  // keys to hand out, one per poll, ' ' for none
  double timeOfDay = 0;

  bool IsMonochrome() const override { return false; }

 protected:
  void Present() override {}
  double TimeOfDay() override { return timeOfDay; }
  void GatherKeys(double longestWait) override {
    mayWait += longestWait == 0 ? 'n' : longestWait == UntilKey ? 'w' : 't';
    if (mayWait.back() == 't') timedWaits.push_back(longestWait);
    if (!keys.empty()) {
      if (keys[0] != ' ') AddKey(testing::CharKey(keys[0]));
      keys.erase(0, 1);
    }
  }
  void QueueTone(double, double) override {}
  void WaitForTones() override {}
  void Sleep(double) override {}
};

TEST(KeyPolls, OnlyAReadAfterAnEmptyPollMayWait) {
  PollRecorder console;
  console.keys = "  a  b";
  for (int i = 0; i < 6; ++i) console.ReadKey();
  EXPECT_EQ(console.mayWait, "nwwnww");

  // Discarding never waits: the key that comes next is the caller's.
  PollRecorder discarding;
  discarding.keys = "  x";
  discarding.ReadKey();
  EXPECT_FALSE(DiscardWaitingKeys(discarding));
  EXPECT_EQ(discarding.ReadKey(), testing::CharKey('x'));
  EXPECT_EQ(discarding.mayWait, "nnw") << "after the empty discard, the read may wait";
}

// A loop that shows the clock must see its next reading: after a look at the
// clock, a waiting poll ends there too; the poll after it waits for keys alone.
TEST(KeyPolls, AReadOfTheClockBoundsTheNextWait) {
  PollRecorder console;
  console.ReadKey();
  console.Clock();
  console.ReadKey();
  console.ReadKey();
  console.Clock();
  console.KeyWaiting();
  console.ReadKey();
  EXPECT_EQ(console.mayWait, "ntwnw");
}

// A caller that knows when its screen next changes with the clock says so,
// and the next empty poll may sleep that long; a fresh look at the clock, or
// any poll, forgets it.
TEST(KeyPolls, WakeAtReadingBoundsTheNextWaitUntilTheNextLook) {
  PollRecorder console;
  console.timeOfDay = 100.01;
  console.ReadKey();
  console.Clock();
  console.WakeAtReading(101.0);
  console.ReadKey();
  console.Clock();
  console.WakeAtReading(101.0);
  console.Clock();
  console.ReadKey();
  console.Clock();
  console.WakeAtReading(101.0);
  console.KeyWaiting();
  console.ReadKey();
  EXPECT_EQ(console.mayWait, "nttnw");
  ASSERT_EQ(console.timedWaits.size(), 2u);
  EXPECT_NEAR(console.timedWaits[0], 0.99, 0.001);
  EXPECT_DOUBLE_EQ(console.timedWaits[1], ticks::UntilNextReading(100.01));
}

TEST(CheckTone, RejectsWhatNoSpeakerCanPlay) {
  for (const ToneCase& c : ToneCases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz for " << c.ticks << " ticks");
    if (c.accepted) {
      EXPECT_NO_THROW(CheckTone(c.frequency, c.ticks));
    } else {
      EXPECT_THROW(CheckTone(c.frequency, c.ticks), std::out_of_range);
    }
  }
}

// The console checks before its front end sees the tone: a rejected tone
// is never queued.
TEST(CheckTone, GuardsEveryConsolesTone) {
  for (const ToneCase& c : ToneCases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz for " << c.ticks << " ticks");
    VirtualConsole console;
    if (c.accepted) {
      EXPECT_NO_THROW(console.Tone(c.frequency, c.ticks));
      EXPECT_EQ(console.Tones().size(), 1u);
    } else {
      EXPECT_THROW(console.Tone(c.frequency, c.ticks), std::out_of_range);
      EXPECT_TRUE(console.Tones().empty());
    }
  }
}

// The clock reads whole ticks of the PC's timer, 18.2065 a second, counted
// from midnight: the reading is the last tick's moment, never rounded up.
TEST(ClockReading, IsTheLastWholeTickOfTheTimer) {
  struct Case {
    double secondsSinceMidnight;
    int ticksSinceMidnight;
  };
  const Case cases[] = {
      {0.0, 0},        {0.05, 0},           {0.06, 1},           {1.0, 18},
      {3600.0, 65543}, {86399.95, 1573040}, {86400.0 + 1.0, 18}, {-1.0, 1573023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsSinceMidnight);
    EXPECT_DOUBLE_EQ(ticks::ClockReading(c.secondsSinceMidnight), c.ticksSinceMidnight / 18.2065);
  }
}

// A console that sleeps until the clock's next reading must wake just after
// it changes, and never past the reading after that.
TEST(UntilNextReading, EndsJustAfterTheClocksReadingChanges) {
  const double tick = 1 / ticks::PerSecond;
  for (const double timeOfDay : {0.0, 0.001, tick - 1e-9, 12 * 3600.0 + 0.3, ticks::SecondsPerDay - 0.01}) {
    SCOPED_TRACE(timeOfDay);
    const double wait = ticks::UntilNextReading(timeOfDay);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, tick + 0.001);
    const double woken = timeOfDay + wait;
    if (woken < ticks::SecondsPerDay) {
      EXPECT_GT(ticks::ClockReading(woken), ticks::ClockReading(timeOfDay));
      EXPECT_LT(ticks::ClockReading(woken), ticks::ClockReading(timeOfDay) + 1.5 * tick);
    } else {
      EXPECT_EQ(ticks::ClockReading(woken), 0) << "past midnight the clock starts again";
    }
  }
}

struct UntilReadingCase {
  const char* what;
  double reading, timeOfDay, expected;
};

TEST(UntilReading, WaitsForAReadingAheadAndNotForOneBehindMidnightIncluded) {
  const UntilReadingCase cases[] = {
      {"ahead", 101.0, 100.25, 0.75},
      {"now", 100.25, 100.25, 0},
      {"behind", 100.0, 100.25, 0},
      {"after midnight", 0.5, ticks::SecondsPerDay - 0.25, 0.75},
      {"before midnight, seen after it", ticks::SecondsPerDay - 0.25, 0.5, 0},
      {"a time of day past 24 hours", 101.0, ticks::SecondsPerDay + 100.25, 0.75},
  };
  for (const UntilReadingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const double wait = ticks::UntilReading(c.reading, c.timeOfDay);
    EXPECT_GE(wait, c.expected);
    EXPECT_LE(wait, c.expected + 0.001) << "a little to spare, no more";
  }
}

// The reading after a reading is what the clock shows one tick later, and
// 0 after the last tick of the day.
TEST(NextReading, IsTheClocksNextReading) {
  for (const double timeOfDay : {0.0, 0.03, 3600.5, 12 * 3600.0 + 0.3, ticks::SecondsPerDay - 0.06}) {
    SCOPED_TRACE(timeOfDay);
    const double reading = ticks::ClockReading(timeOfDay);
    EXPECT_EQ(ticks::NextReading(reading), ticks::ClockReading(timeOfDay + ticks::UntilNextReading(timeOfDay)));
  }
  EXPECT_EQ(ticks::NextReading(ticks::ClockReading(ticks::SecondsPerDay - 0.01)), 0);
}

}  // namespace
}  // namespace knoopspel

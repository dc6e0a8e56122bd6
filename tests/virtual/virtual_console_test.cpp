/*
 * Checks the console whose time passes only as the program polls, waits or plays tones, so a
 * script of many seconds runs at once and gives the same times on each run. Keys are scripted with
 * the time at which they arrive, and ReadKey moves the clock towards them. Whether a poll may wait
 * depends on the calls before it, so the order of the calls in a test is part of what it checks.
 * The random numbers that programs draw are tested at the end.
 */
#include "virtual/virtual_console.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/keys.h"

namespace knoopspel {
namespace {

TEST(VirtualConsole, KeysArriveAtTheirTimeAndInOrder) {
  VirtualConsole console;
  console.PressKey('b', 0.5);
  console.PressKey('a', 0.2);
  std::string seen;
  // A poll that finds no key gives an empty Key, which is skipped; the loop ends at the second
  // real one.
  while (seen.size() < 2)
    if (const Key key = console.ReadKey(); !key.IsNone()) seen += static_cast<char>(key.Code());
  EXPECT_EQ(seen, "ab");
  EXPECT_NEAR(console.Elapsed(), 0.5, 0.002);
}

// Where a real console would sleep, the virtual clock moves on at once: to
// the next scripted key, or to the end of the wait the poll was allowed.
TEST(VirtualConsole, AWaitingPollGoesOnToTheNextKeyOrItsDeadline) {
  VirtualConsole console;
  console.PressKey('a', 30.0);
  EXPECT_TRUE(console.ReadKey().IsNone()) << "a poll after one that found a key never waits";
  EXPECT_NEAR(console.Elapsed(), VirtualConsole::PollStep, 1e-12);
  EXPECT_EQ(console.ReadKey(), Key::Character('a'));
  EXPECT_DOUBLE_EQ(console.Elapsed(), 30.0);

  console.PressKey('b', 40.0);
  // This poll comes right after the one that found 'a', so it does not wait for 'b'.
  console.ReadKey();
  double wakeReading = console.Clock();
  for (int tick = 0; tick < 36; ++tick) wakeReading = ticks::NextReading(wakeReading);  // about 2 s on
  console.WakeAtReading(wakeReading);
  const double before = console.Elapsed();
  EXPECT_TRUE(console.ReadKey().IsNone());
  // The poll before may have left the time between two ticks, so the wait can differ from 36 ticks
  // by a part of one.
  EXPECT_NEAR(console.Elapsed() - before, 36 / ticks::PerSecond, 1 / ticks::PerSecond) << "woken by the clock";
  EXPECT_EQ(console.Clock(), wakeReading);
  EXPECT_TRUE(console.ReadKey().IsNone()) << "the look at the clock bounds this wait to the next tick";
  EXPECT_EQ(console.ReadKey(), Key::Character('b'));
  EXPECT_DOUBLE_EQ(console.Elapsed(), 40.0);
  // Of the six reads, the first and the one right after 'a' did not wait; the other four did.
  EXPECT_EQ(console.WaitingPolls(), 4);
  EXPECT_EQ(console.Polls(), 6);
}

TEST(VirtualConsole, ClockMovesInTicksAndWrapsAtMidnight) {
  // Starts a tenth of a second before midnight, which is at 86400; the wait of 0.2 s passes it.
  VirtualConsole console(86399.9);
  const double first = console.Clock();
  EXPECT_LE(first, 86399.9);
  EXPECT_NEAR(std::fmod(first * ticks::PerSecond, 1.0), 0.0, 1e-6);
  console.Wait(0.2);
  EXPECT_LT(console.Clock(), 1.0) << "0 again after midnight";
}

TEST(VirtualConsole, WaitRoundsToWholeTicks) {
  VirtualConsole console;
  console.Wait(0.1);
  // At about 18 ticks a second, 0.1 s is nearly 2 ticks and is rounded up, while 0.9 s is a little
  // over 16 and is rounded down.
  EXPECT_DOUBLE_EQ(console.Elapsed(), 2 / ticks::PerSecond);
  console.Wait(0.9);
  EXPECT_DOUBLE_EQ(console.Elapsed(), (2 + 16) / ticks::PerSecond);
}

TEST(VirtualConsole, TonesQueueBehindEachOtherAndBlockOnlyWhenFull) {
  VirtualConsole console;
  for (int i = 0; i < 40; ++i) console.Tone(440, 1);
  const double tick = 1 / ticks::PerSecond;
  ASSERT_EQ(console.Tones().size(), 40u);
  EXPECT_DOUBLE_EQ(console.Tones()[31].queuedAt, 0.0) << "32 tones fit at once";
  EXPECT_NEAR(console.Tones()[32].queuedAt, tick, 1e-9) << "the 33rd waits for the first to end";
  // From the 33rd on, each call waits for one more tone to end, so the last is queued after 8
  // ticks. It still starts after the 39 tones before it, and the drain takes the 32 ticks that are
  // left.
  EXPECT_NEAR(console.Tones()[39].startsAt, 39 * tick, 1e-9);
  console.DrainTones();
  EXPECT_NEAR(console.Elapsed(), 40 * tick, 1e-9);
}

// Both ends of the range, 37 and 32767, are themselves allowed.
TEST(VirtualConsole, RefusesFrequenciesOutsideTheSpeakersRange) {
  VirtualConsole console;
  EXPECT_THROW(console.Tone(36, 1), std::out_of_range);
  EXPECT_THROW(console.Tone(32768, 1), std::out_of_range);
  EXPECT_NO_THROW(console.Tone(37, 1));
  EXPECT_NO_THROW(console.Tone(32767, 1));
}

TEST(VirtualConsole, AScreenPollingForeverAfterTheScriptFails) {
  VirtualConsole console;
  console.SetIdleLimit(1.0);
  // No key is scripted, so only the exception ends this loop.
  EXPECT_THROW(for (;;) console.ReadKey(), ScriptExhausted);
}

TEST(RandomNumbers, NeverReachOneAndFillTheRange) {
  RandomNumbers random;
  random.Seed(12345.678);
  double lowest = 1, highest = 0;
  for (int i = 0; i < 200000; ++i) {
    double r = random.Next();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // The usual draw from 1 to 239: an r of 0 gives 1, and an r of 1 would give 240.
    ASSERT_LT(1 + std::floor(239 * r), 240);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
}

TEST(RandomNumbers, TheLargestValueStillDrawsWithinTheCount) {
  const double largest = std::nextafter(1.0, 0.0);  // what 53 random bits give at most
  // The product is rounded to a double; if it came out as count itself, the draw would be one too
  // high.
  for (int count : {10, 239, 1000, 1 << 20, 123456789}) EXPECT_LT(std::floor(count * largest), count);
}

TEST(RandomNumbers, TheSameSeedGivesTheSameSequence) {
  RandomNumbers a, b;
  a.Seed(3600.5);
  b.Seed(3600.5);
  // The two are drawn in turn, so a state shared between them would show as a difference.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(), b.Next());
  b.Seed(3600.6);
  EXPECT_NE(a.Next(), b.Next());
}

}  // namespace
}  // namespace knoopspel

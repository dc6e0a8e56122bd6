/*
 * Checks the bounded queue that passes tones from a pushing thread to a playing one, and the
 * SilentSpeaker, which must keep the same timing without a device. A tone goes in through Push, is
 * taken by TryTake or WaitTake, and gives up its place only at Finish. Pushing into a full queue,
 * taking from an empty one and waiting for it to empty all block, until Close lets them go. Short
 * sleeps give a thread that wrongly runs on the time to show it.
 */
#include "sound/tone_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/console.h"
#include "sound/silent_speaker.h"

namespace knoopspel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls until `done` holds or two seconds pass; returns whether it held.
template <typename Condition>
bool Eventually(Condition done) {
  auto giveUp = Clock::now() + 2s;
  while (!done()) {
    if (Clock::now() > giveUp) return false;
    std::this_thread::sleep_for(100us);
  }
  return true;
}

// A producer thread pushing `count` tones of 100, 101, 102... Hz.
class Producer {
 public:
  // The destructor joins, so a test must take enough tones, or close the queue, before this goes
  // out of scope; a push still waiting for a place would hang it. The queue must outlive the
  // producer.
  Producer(ToneQueue& queue, int count)
      : thread_([&queue, count, this] {
          for (int i = 0; i < count; ++i) {
            queue.Push({100.0 + i, 1});
            // Counted only after Push has returned, so a push that is still waiting for a place
            // does not show.
            ++pushed_;
          }
        }) {}
  ~Producer() { thread_.join(); }
  int Pushed() const { return pushed_; }

 private:
  // Declared before thread_, and so initialised before the thread can start counting in it.
  std::atomic<int> pushed_ = 0;
  std::thread thread_;
};

TEST(ToneQueue, PushWaitsOnlyWhileThirtyTwoTonesAreQueuedAndTonesComeOutInOrder) {
  ToneQueue queue;
  Producer producer(queue, 40);
  ASSERT_TRUE(Eventually([&] { return producer.Pushed() == 32; }));
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(producer.Pushed(), 32);

  // The sounding tone keeps its place until it has finished.
  ASSERT_EQ(queue.TryTake(), (QueuedTone{100, 1}));
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(producer.Pushed(), 32);
  queue.Finish();
  ASSERT_TRUE(Eventually([&] { return producer.Pushed() == 33; }));

  // Takes the other 39 tones. WaitTake is needed because the producer may not have pushed the next
  // one yet, and each Finish makes room for another push.
  for (int i = 1; i < 40; ++i) {
    EXPECT_EQ(queue.WaitTake(), (QueuedTone{100.0 + i, 1}));
    queue.Finish();
  }
  EXPECT_EQ(queue.TryTake(), std::nullopt);
}

TEST(ToneQueue, PeekShowsTheNextToneWithoutTakingIt) {
  ToneQueue queue;
  queue.Push({200, 1});
  queue.Push({300, 2});
  ASSERT_EQ(queue.TryTake(), (QueuedTone{200, 1}));
  // The 200 Hz tone is taken but not finished, and the peek looks past it to the one behind.
  EXPECT_EQ(queue.PeekNext(), (QueuedTone{300, 2}));
  EXPECT_EQ(queue.TryTake(), (QueuedTone{300, 2}));
  EXPECT_EQ(queue.PeekNext(), std::nullopt);
}

TEST(ToneQueue, RefusesFrequenciesOutsideTheSpeakersRangeAndAbsurdLengths) {
  struct Case {
    QueuedTone tone;
    bool accepted;
  };
  // Both ends of the frequency range and the longest length are themselves allowed, and so is a
  // length of zero. NaN needs its own cases because every ordered comparison with it is false.
  const Case cases[] = {
      {{37, 1}, true},
      {{32767, 1}, true},
      {{100, 0}, true},
      {{36.99, 1}, false},
      {{32767.5, 1}, false},
      {{0, 1}, false},
      {{std::nan(""), 1}, false},
      {{100, -0.1}, false},
      {{100, std::nan("")}, false},
      {{100, LongestToneTicks}, true},
      {{100, LongestToneTicks + 1}, false},
      {{100, 4e15}, false},
      {{100, HUGE_VAL}, false},
  };
  for (const Case& c : cases) {
    ToneQueue queue;
    if (c.accepted) {
      EXPECT_NO_THROW(queue.Push(c.tone)) << c.tone.frequency << " Hz " << c.tone.ticks;
    } else {
      EXPECT_THROW(queue.Push(c.tone), std::out_of_range) << c.tone.frequency << " Hz " << c.tone.ticks;
    }
  }
}

TEST(ToneQueue, WaitUntilEmptyReturnsOnlyAfterTheLastToneHasFinished) {
  ToneQueue queue;
  queue.Push({100, 1});
  queue.Push({200, 1});
  std::atomic<bool> drained = false;
  std::thread drainer([&] {
    queue.WaitUntilEmpty();
    drained = true;
  });
  queue.TryTake();
  queue.Finish();
  // Now nothing is left to take, but the second tone is still sounding, so the drainer has to go
  // on waiting.
  queue.TryTake();
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(drained);
  queue.Finish();
  drainer.join();
  EXPECT_TRUE(drained);
}

TEST(ToneQueue, CloseReleasesEveryWaiter) {
  ToneQueue full;
  // Fills all 32 places, so that the pusher below finds none free and the drainer has something to
  // wait for.
  for (int i = 0; i < 32; ++i) full.Push({100, 1});
  ToneQueue empty;
  std::atomic<int> released = 0;
  std::thread pusher([&] {
    EXPECT_FALSE(full.Push({100, 1}));
    ++released;
  });
  std::thread drainer([&] {
    full.WaitUntilEmpty();
    ++released;
  });
  std::thread taker([&] {
    EXPECT_EQ(empty.WaitTake(), std::nullopt);
    ++released;
  });
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(released, 0);
  full.Close();
  empty.Close();
  pusher.join();
  drainer.join();
  taker.join();
  EXPECT_EQ(released, 3);
  // Closing lasts: a later push returns false straight away instead of waiting, though no tone was
  // ever taken out.
  EXPECT_FALSE(full.Push({100, 1}));
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(SilentSpeaker, KeepsTheQueuesRealTiming) {
  // One tick first, then short tones: the first 32 calls return long before
  // that tick is over, the 33rd only once it has played.
  const double firstTone = 1000 / ticks::PerSecond;  // ms
  // About 2.7 ms against 55 ms for the first tone.
  const double shortTone = 0.05 * firstTone;
  SilentSpeaker speaker;
  std::vector<double> returnedAt;  // after each call
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 40; ++i) {
    speaker.Tone(440 + i, i == 0 ? 1 : 0.05);
    returnedAt.push_back(Milliseconds(Clock::now() - start));
  }
  speaker.Drain();
  double drainedAt = Milliseconds(Clock::now() - start);

  EXPECT_LT(returnedAt[31], firstTone / 2);  // the 32nd call returned at once
  EXPECT_GE(returnedAt[32], firstTone);      // the 33rd waited for the first tone
  // The 40th call needs a place that comes free when the eighth tone ends: the long one and 7
  // short ones, about 74 ms.
  EXPECT_GE(returnedAt[39], firstTone + 7 * shortTone);
  // All 40 tones have played by then, about 162 ms; the next check allows 100 ms more for slow
  // scheduling.
  EXPECT_GE(drainedAt, firstTone + 39 * shortTone);
  EXPECT_LT(drainedAt, firstTone + 39 * shortTone + 100);
}

TEST(SilentSpeaker, StopsAtOnceWithoutDrain) {
  Clock::time_point start = Clock::now();
  {
    SilentSpeaker speaker;
    // Exactly as many as the queue holds. One more call would wait for the first tone's 10 ticks,
    // about 550 ms, and overrun the limit by itself.
    for (int i = 0; i < 32; ++i) speaker.Tone(100, 10);  // 17.6 s of tones
  }
  EXPECT_LT(Milliseconds(Clock::now() - start), 500);
}

TEST(SilentSpeaker, RefusesFrequenciesTheSpeakerCannotSound) {
  SilentSpeaker speaker;
  // The exception must reach the caller of Tone, not the thread that plays the tones.
  EXPECT_THROW(speaker.Tone(36, 1), std::out_of_range);
  EXPECT_THROW(speaker.Tone(40000, 1), std::out_of_range);
  EXPECT_THROW(speaker.Tone(100, 4e15), std::out_of_range);
}

}  // namespace
}  // namespace knoopspel

#include "sound/synthesiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"

namespace knoopspel {
namespace {

using Samples = std::vector<std::int16_t>;

// Where a tone ends, in samples from the start of its run, for a run whose
// tones add up to `ticks`.
std::int64_t EndSample(double ticks) { return std::llround(ticks / ticks::PerSecond * Synthesiser::SampleRate); }

// A tone length in ticks that comes out as exactly `samples` samples.
double TicksFor(std::int64_t samples) {
  return static_cast<double>(samples) * ticks::PerSecond / Synthesiser::SampleRate;
}

class SynthesiserTest : public ::testing::Test {
 protected:
  Samples Render(std::size_t count) {
    Samples out(count, 1234);
    synthesiser_.Render(out);
    return out;
  }

  ToneQueue queue_;
  Synthesiser synthesiser_{queue_};
};

// Indices where the wave changes sign.
std::vector<std::size_t> SignChanges(const Samples& s, std::size_t from, std::size_t to) {
  std::vector<std::size_t> changes;
  for (std::size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0) && s[i - 1] != 0 && s[i] != 0) changes.push_back(i);
  return changes;
}

double Frequency(const Samples& s, std::size_t from, std::size_t to) {
  std::vector<std::size_t> changes = SignChanges(s, from, to);
  if (changes.size() < 2) return 0;
  double seconds = double(changes.back() - changes.front()) / Synthesiser::SampleRate;
  return static_cast<double>(changes.size() - 1) / 2.0 / seconds;
}

std::size_t FirstSound(const Samples& s, std::size_t from = 0) {
  while (from < s.size() && s[from] == 0) ++from;
  return from;
}

std::size_t EndOfSound(const Samples& s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == 0) --end;
  return end;
}

int PeakOf(const Samples& s, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

TEST_F(SynthesiserTest, PlaysEachToneAtItsFrequencyForItsLengthThenSilence) {
  struct Case {
    double frequency;
    double ticks;
  };
  const Case cases[] = {{100, 2}, {250, 0.2}, {100, 10}, {440, 1}, {1000, 0.5}, {3000, 1.0 / 32 * 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz for " << c.ticks << " ticks");
    queue_.Push({c.frequency, c.ticks});
    Samples out = Render(EndSample(c.ticks) + 1000);
    EXPECT_EQ(FirstSound(out), 0u);
    EXPECT_EQ(EndOfSound(out), std::size_t(EndSample(c.ticks)));
    EXPECT_NEAR(Frequency(out, 0, EndOfSound(out)), c.frequency, c.frequency * 0.01);
    int peak = PeakOf(out, 0, out.size());
    EXPECT_GE(peak, 0.2 * 32767);  // moderate: well below full scale
    EXPECT_LE(peak, 0.25 * 32767);
    EXPECT_EQ(queue_.Size(), 0u);
  }
}

TEST_F(SynthesiserTest, ReportsAToneFinishedOnlyWithItsLastSample) {
  queue_.Push({100, 1});
  std::int64_t length = EndSample(1);
  Render(length - 1);
  EXPECT_EQ(queue_.Size(), 1u);
  Render(1);
  EXPECT_EQ(queue_.Size(), 0u);
}

TEST_F(SynthesiserTest, BackToBackTonesOfOneFrequencySoundAsOneTone) {
  // No fade and no restart of the wave where the tones meet.
  queue_.Push({250, 1.3});
  queue_.Push({250, 0.7});
  Samples joined = Render(EndSample(2) + 200);
  queue_.Push({250, 2});
  Samples single = Render(EndSample(2) + 200);
  EXPECT_EQ(joined, single);
}

TEST_F(SynthesiserTest, TheWaveCarriesOnThroughAChangeOfFrequency) {
  // The first tone stops a quarter cycle into a positive half: 2 cycles and
  // 110 samples of 100 Hz. The positive half goes on at 200 Hz for the
  // remaining quarter of a cycle, 55 samples, instead of starting afresh.
  queue_.Push({100, TicksFor(2 * 441 + 110)});
  queue_.Push({200, 1});
  Samples out = Render(2000);
  std::size_t boundary = 2 * 441 + 110;
  ASSERT_GT(out[boundary - 1], 0);
  std::size_t start = boundary, end = boundary;
  while (out[start - 1] > 0) --start;
  while (out[end] > 0) ++end;
  EXPECT_EQ(start, 2u * 441);
  EXPECT_NEAR(double(end - start), 110.25 + 55.125, 1.5);
  EXPECT_EQ(PeakOf(out, boundary - 10, boundary + 10), Synthesiser::Peak);
}

TEST_F(SynthesiserTest, FadesInAfterSilenceAndOutBeforeSilence) {
  queue_.Push({100, 2});
  std::int64_t length = EndSample(2);
  Samples out = Render(length);
  const int ramp = Synthesiser::RampSamples;
  EXPECT_GT(out[0], 0);
  EXPECT_LT(out[0], Synthesiser::Peak / 20);
  EXPECT_LT(out[ramp / 2], Synthesiser::Peak * 0.6);
  EXPECT_GT(out[ramp / 2], Synthesiser::Peak * 0.4);
  EXPECT_EQ(out[ramp], Synthesiser::Peak);
  EXPECT_EQ(std::abs(out[length - ramp - 1]), Synthesiser::Peak);
  EXPECT_LT(std::abs(out[length - 1]), Synthesiser::Peak / 20);
  for (int i = 1; i < ramp; ++i) EXPECT_GE(std::abs(out[i]), std::abs(out[i - 1])) << i;
}

TEST_F(SynthesiserTest, ToneAboveTheCarriedRangeIsSilenceOfItsLength) {
  // Sound, a 25 kHz tone, sound: the middle is silent for exactly its length
  // and the tones around it fade as they meet that silence.
  queue_.Push({500, TicksFor(1000)});
  queue_.Push({25000, TicksFor(700)});
  queue_.Push({500, TicksFor(1000)});
  Samples out = Render(2700);
  EXPECT_EQ(EndOfSound(Samples(out.begin(), out.begin() + 1700)), 1000u);
  EXPECT_EQ(FirstSound(out, 1000), 1700u);
  EXPECT_LT(std::abs(out[999]), Synthesiser::Peak / 20);
  EXPECT_LT(std::abs(out[1700]), Synthesiser::Peak / 20);
  EXPECT_EQ(EndOfSound(out), 2700u);
}

TEST_F(SynthesiserTest, ThirtySecondOfATickStillSoundsWithBothFades) {
  queue_.Push({1000, 1.0 / 32});
  Samples out = Render(200);
  std::size_t length = EndSample(1.0 / 32);
  EXPECT_EQ(EndOfSound(out), length);
  EXPECT_GT(PeakOf(out, 0, length), Synthesiser::Peak * 0.95);  // the two fades meet in the middle
  EXPECT_LT(std::abs(out[0]), Synthesiser::Peak / 20);
  EXPECT_LT(std::abs(out[length - 1]), Synthesiser::Peak / 20);
}

TEST_F(SynthesiserTest, EmptyQueueGivesSilenceAndTheNextToneStartsAtOnce) {
  Samples out = Render(512);
  EXPECT_EQ(EndOfSound(out), 0u);
  Render(100);  // time passes at no particular grid
  queue_.Push({250, 0.2});
  out = Render(512);
  EXPECT_EQ(FirstSound(out), 0u);
}

TEST_F(SynthesiserTest, ALongRunOfShortClicksDoesNotDrift) {
  // 400 clicks of 0.2 ticks, 484.5 samples each, every other one silent so
  // that each audible click's start shows. Click k must start at the sample
  // its place in the run gives, rounded once, not 400 roundings later.
  const int clicks = 400;
  int queued = 0;
  Samples out;
  Samples buffer(512);
  while (queued < clicks || queue_.Size() > 0) {
    while (queued < clicks && queue_.Size() < ToneQueue::Capacity) queue_.Push({queued++ % 2 ? 30000.0 : 250.0, 0.2});
    synthesiser_.Render(buffer);
    out.insert(out.end(), buffer.begin(), buffer.end());
  }
  for (int k = 0; k < clicks; k += 2) {
    std::size_t start = EndSample(0.2 * k), end = EndSample(0.2 * (k + 1));
    ASSERT_EQ(FirstSound(out, start > 0 ? start - 1 : 0), start) << "click " << k;
    ASSERT_NE(out[end - 1], 0) << "click " << k;
    std::size_t nextStart = k + 2 < clicks ? EndSample(0.2 * (k + 2)) : out.size();
    ASSERT_EQ(FirstSound(out, end), nextStart) << "click " << k;
  }
}

}  // namespace
}  // namespace knoopspel

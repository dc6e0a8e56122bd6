#include "game/answer_feedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_colours.h"
#include "game/game_frame.h"
#include "shell/mono_display.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

constexpr int WordColumn = 38;  // AGENT, five letters
constexpr double Tick = 1 / ticks::PerSecond;

// Keeps row 20 as the player saw it during every wait of the effect.
class MessageWatchingConsole : public VirtualConsole {
 public:
  using VirtualConsole::VirtualConsole;

 protected:
  void Sleep(double seconds) override {
    slotAtWaits.push_back(RowUtf8(Presented(), 20, 29, 51));
    messageColoursAtWaits.push_back(RowHasColours(Presented(), 20, 37, 43, 0, 7));
    VirtualConsole::Sleep(seconds);
  }

 public:
  std::vector<std::string> slotAtWaits;
  std::vector<bool> messageColoursAtWaits;
};

class AnswerFeedbackTest : public ::testing::TestWithParam<bool> {
 protected:
  AnswerFeedbackTest() : console(10 * 3600.0, GetParam()), clock(console) {
    MonoDisplay = Mono();
    DrawGameFrame(console);
    clock.StartClock();
    console.SetColour(box.foreground, box.background);
    console.PositionCursor(9, 31, false);
    console.WriteText("POLITIE.....");
    console.PositionCursor(11, WordColumn, false);
    console.WriteText(".....SCHAP");
    console.SetColour(0, 7);
    console.PositionCursor(17, WordColumn, true);
    console.WriteText("AGXNT");
    console.Wait(0.3);  // the player typed a while
    console.slotAtWaits.clear();
    console.messageColoursAtWaits.clear();
    startTime = console.Elapsed();
    startTotal = clock.TotalTime;
  }

  bool Mono() const { return GetParam(); }
  int FunnelBackground() const { return Mono() ? 0 : 1; }

  void ExpectWordsComplete() {
    const CellScreen& screen = console.Screen();
    EXPECT_EQ(RowUtf8(screen, 9, 23, 57), "        POLITIEAGENT               ");
    EXPECT_EQ(RowUtf8(screen, 11, 23, 57), "               AGENTSCHAP          ");
    EXPECT_TRUE(RowHasColours(screen, 9, 31, 42, box.foreground, box.background));
    EXPECT_TRUE(RowHasColours(screen, 11, 38, 47, box.foreground, box.background));
  }
  void ExpectWordsWithDots() {
    EXPECT_EQ(RowUtf8(console.Screen(), 9, 31, 42), "POLITIE.....");
    EXPECT_EQ(RowUtf8(console.Screen(), 11, 38, 47), ".....SCHAP");
  }
  void ExpectSlotAsTheFrameDrewIt() {
    EXPECT_EQ(RowUtf8(console.Screen(), 20, 29, 51), "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
    EXPECT_TRUE(RowHasColours(console.Screen(), 20, 29, 51, 15, FunnelBackground()));
  }
  // The message stood in the slot through the whole pause.
  void ExpectMessageThroughout(const std::string& message) {
    ASSERT_EQ(console.slotAtWaits.size(), 25u);
    for (std::size_t k = 0; k < console.slotAtWaits.size(); ++k) {
      EXPECT_EQ(console.slotAtWaits[k], "║▒▒▒▒▒▒▒" + message + "▒▒▒▒▒▒▒║") << "wait " << k;
      EXPECT_TRUE(console.messageColoursAtWaits[k]) << "wait " << k;
    }
  }
  // The signal's tones, queued together at the start of the effect.
  void ExpectSignal(const std::vector<std::pair<double, double>>& notes) {
    const auto& tones = console.Tones();
    ASSERT_GE(tones.size(), notes.size());
    double startsAt = startTime;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      EXPECT_EQ(tones[k].frequency, notes[k].first) << "tone " << k;
      EXPECT_EQ(tones[k].ticks, notes[k].second) << "tone " << k;
      EXPECT_DOUBLE_EQ(tones[k].queuedAt, startTime) << "tone " << k;
      EXPECT_NEAR(tones[k].startsAt, startsAt, 1e-9) << "tone " << k;
      startsAt += notes[k].second * Tick;
    }
  }
  // The rest are clicks, one for each second the clock added.
  std::vector<RecordedTone> ClicksAfter(std::size_t signalLength) {
    std::vector<RecordedTone> clicks(console.Tones().begin() + signalLength, console.Tones().end());
    for (const auto& click : clicks) {
      EXPECT_EQ(click.frequency, 250);
      EXPECT_EQ(click.ticks, 0.2);
    }
    return clicks;
  }

  MessageWatchingConsole console;
  GameClock clock;
  const ColourPair box = GetParam() ? ColourPair{0, 7} : ColourPair{15, 4};
  double startTime = 0;
  long long startTotal = 0;
};

TEST_P(AnswerFeedbackTest, RightAnswerCompletesTheWordsAndCountsItsPause) {
  ShowCorrect(console, clock, "AGENT", WordColumn);
  ExpectWordsComplete();
  EXPECT_EQ(RowUtf8(console.Screen(), 17, WordColumn, WordColumn + 4), "AGXNT") << "the field keeps the answer";
  EXPECT_TRUE(RowHasColours(console.Screen(), 17, WordColumn, WordColumn + 4, 0, 7));
  ExpectMessageThroughout(" GOED! ");
  ExpectSlotAsTheFrameDrewIt();
  ExpectSignal({{500, 2}, {800, 2}, {500, 2}, {800, 2}, {500, 2}});
  const long long added = clock.TotalTime - startTotal;
  EXPECT_GE(added, 2);
  EXPECT_LE(added, 3);
  EXPECT_EQ(ClicksAfter(5).size(), static_cast<std::size_t>(added));
  EXPECT_NEAR(console.Elapsed() - startTime, 25 * ticks::WaitLength(0.1), 1e-9);
}

TEST_P(AnswerFeedbackTest, WrongAnswerKeepsTheDotsAndTheFieldAndCountsItsPause) {
  ShowWrong(console, clock);
  ExpectWordsWithDots();
  EXPECT_EQ(RowUtf8(console.Screen(), 17, WordColumn, WordColumn + 4), "AGXNT");
  ExpectMessageThroughout(" FOUT! ");
  ExpectSlotAsTheFrameDrewIt();
  ExpectSignal({{100, 10}});
  const long long added = clock.TotalTime - startTotal;
  EXPECT_GE(added, 2);
  EXPECT_LE(added, 3);
  EXPECT_EQ(ClicksAfter(1).size(), static_cast<std::size_t>(added));
}

TEST_P(AnswerFeedbackTest, RevealShowsTheWordAndCostsExactlyFiftySeconds) {
  ShowReveal(console, clock, "AGENT", WordColumn);
  ExpectWordsComplete();
  EXPECT_EQ(RowUtf8(console.Screen(), 17, WordColumn, WordColumn + 4), "AGENT");
  EXPECT_TRUE(RowHasColours(console.Screen(), 17, WordColumn, WordColumn + 4, 15, FunnelBackground()));
  for (const auto& slot : console.slotAtWaits) EXPECT_EQ(slot, "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
  ExpectSlotAsTheFrameDrewIt();
  ExpectSignal({{200, 2}, {150, 2}, {100, 2}, {70, 2}, {50, 2}});

  EXPECT_EQ(clock.TotalTime - startTotal, 50);
  EXPECT_EQ(RowUtf8(console.Screen(), 21, 71, 75), std::to_string(startTotal + 50).insert(0, 3, ' '));
  const auto clicks = ClicksAfter(5);
  ASSERT_EQ(clicks.size(), 50u);
  for (std::size_t k = 0; k < clicks.size(); ++k)
    EXPECT_NEAR(clicks[k].queuedAt, startTime + ticks::WaitLength(0.9) + k * ticks::WaitLength(0.1), 1e-9);
  // The six seconds the reveal took are not counted afterwards either.
  clock.AdvanceClock();
  EXPECT_EQ(clock.TotalTime - startTotal, 50);
}

INSTANTIATE_TEST_SUITE_P(Displays, AnswerFeedbackTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Monochrome" : "Colour"; });

}  // namespace
}  // namespace knoopspel

/*
 * Runs the effects that follow a right answer, a wrong answer and a reveal on a virtual console,
 * once in colour and once in monochrome. The fixture draws the frame, starts the clock and puts a
 * half-finished pair on screen, then notes the time and the clock's total so that each test
 * measures the effect alone. While the effect runs, the console subclass records the message row
 * at each wait. Afterwards the tests compare those records, the final screen, the tones and the
 * seconds added.
 */
#include "game/answer_feedback.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/mono_display.h"
#include "game/game_colours.h"
#include "game/game_frame.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

// The word box centres the common part: 41 - (5 + 1) / 2 = 38.
constexpr int WordColumn = 38;  // AGENT, five letters
constexpr double Tick = 1 / ticks::PerSecond;

// Keeps row 20 as the player saw it during every wait of the effect.
class MessageWatchingConsole : public VirtualConsole {
 public:
  using VirtualConsole::VirtualConsole;

 protected:
  // Records before the base class lets time pass, so each entry is the row that stays visible for
  // that wait. Columns 29 to 51 hold the slot with its borders; the seven-cell message occupies 37
  // to 43.
  void Sleep(double seconds) override {
    slotAtWaits.push_back(RowUtf8(Presented(), 20, 29, 51));
    messageColoursAtWaits.push_back(RowHasColours(Presented(), 20, 37, 43, 0, 7));
    VirtualConsole::Sleep(seconds);
  }

 public:
  // Both vectors grow together: index k in each describes the same wait.
  std::vector<std::string> slotAtWaits;
  std::vector<bool> messageColoursAtWaits;
};

class AnswerFeedbackTest : public ::testing::TestWithParam<bool> {
 protected:
  // POLITIE fills columns 31 to 37, so its dots start at 38, right above those of the suffix. The
  // field holds AGXNT rather than AGENT, which lets the tests tell whether an effect wrote to it.
  AnswerFeedbackTest() : console_(10 * 3600.0, GetParam()), clock_(console_) {
    SetDisplayKind(console_);
    DrawGameFrame(console_);
    clock_.StartClock();
    console_.SetColour(box_.foreground, box_.background);
    console_.PositionCursor(9, 31, false);
    console_.WriteText("POLITIE.....");
    console_.PositionCursor(11, WordColumn, false);
    console_.WriteText(".....SCHAP");
    console_.SetColour(0, 7);
    console_.PositionCursor(17, WordColumn, true);
    console_.WriteText("AGXNT");
    console_.Wait(0.3);  // the player typed a while
    // The typing wait was recorded too; without this the count of 25 waits would be off.
    console_.slotAtWaits.clear();
    console_.messageColoursAtWaits.clear();
    startTime_ = console_.Elapsed();
    startTotal_ = clock_.TotalTime;
  }

  bool Mono() const { return GetParam(); }
  int FunnelBackground() const { return Mono() ? 0 : 1; }

  // The blanks on both sides are compared as well, so text written outside the words' own cells is
  // noticed.
  void ExpectWordsComplete() {
    const CellScreen& screen = console_.Screen();
    EXPECT_EQ(RowUtf8(screen, 9, 23, 57), "        POLITIEAGENT               ");
    EXPECT_EQ(RowUtf8(screen, 11, 23, 57), "               AGENTSCHAP          ");
    EXPECT_TRUE(RowHasColours(screen, 9, 31, 42, box_.foreground, box_.background));
    EXPECT_TRUE(RowHasColours(screen, 11, 38, 47, box_.foreground, box_.background));
  }
  void ExpectWordsWithDots() {
    EXPECT_EQ(RowUtf8(console_.Screen(), 9, 31, 42), "POLITIE.....");
    EXPECT_EQ(RowUtf8(console_.Screen(), 11, 38, 47), ".....SCHAP");
  }
  void ExpectSlotAsTheFrameDrewIt() {
    EXPECT_EQ(RowUtf8(console_.Screen(), 20, 29, 51), "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
    EXPECT_TRUE(RowHasColours(console_.Screen(), 20, 29, 51, 15, FunnelBackground()));
  }
  // The message stood in the slot through the whole pause.
  void ExpectMessageThroughout(const std::string& message) {
    // 25 waits of 0.1 second make the pause of about 2.5 seconds.
    ASSERT_EQ(console_.slotAtWaits.size(), 25u);
    for (std::size_t k = 0; k < console_.slotAtWaits.size(); ++k) {
      EXPECT_EQ(console_.slotAtWaits[k], "║▒▒▒▒▒▒▒" + message + "▒▒▒▒▒▒▒║") << "wait " << k;
      EXPECT_TRUE(console_.messageColoursAtWaits[k]) << "wait " << k;
    }
  }
  // The signal's tones, queued together at the start of the effect.
  void ExpectSignal(const std::vector<std::pair<double, double>>& notes) {
    const auto& tones = console_.Tones();
    ASSERT_GE(tones.size(), notes.size());
    // Each tone should start when the one before it ends: with lengths 2, 2, 2 the starts lie 0, 2
    // and 4 ticks after the effect began.
    double startsAt = startTime_;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      EXPECT_EQ(tones[k].frequency, notes[k].first) << "tone " << k;
      EXPECT_EQ(tones[k].ticks, notes[k].second) << "tone " << k;
      EXPECT_DOUBLE_EQ(tones[k].queuedAt, startTime_) << "tone " << k;
      EXPECT_NEAR(tones[k].startsAt, startsAt, 1e-9) << "tone " << k;
      startsAt += notes[k].second * Tick;
    }
  }
  // The rest are clicks, one for each second the clock added.
  std::vector<RecordedTone> ClicksAfter(std::size_t signalLength) {
    std::vector<RecordedTone> clicks(console_.Tones().begin() + static_cast<std::ptrdiff_t>(signalLength),
                                     console_.Tones().end());
    for (const auto& click : clicks) {
      EXPECT_EQ(click.frequency, 250);
      EXPECT_EQ(click.ticks, 0.2);
    }
    return clicks;
  }

  MessageWatchingConsole console_;
  GameClock clock_;
  // Initialised before the constructor's body runs, which already writes the words in these
  // colours.
  const ColourPair box_ = GetParam() ? ColourPair{0, 7} : ColourPair{15, 4};
  double startTime_ = 0;
  long long startTotal_ = 0;
};

TEST_P(AnswerFeedbackTest, RightAnswerCompletesTheWordsAndCountsItsPause) {
  ShowCorrect(console_, clock_, "AGENT", WordColumn);
  ExpectWordsComplete();
  EXPECT_EQ(RowUtf8(console_.Screen(), 17, WordColumn, WordColumn + 4), "AGXNT") << "the field keeps the answer";
  EXPECT_TRUE(RowHasColours(console_.Screen(), 17, WordColumn, WordColumn + 4, 0, 7));
  ExpectMessageThroughout(" GOED! ");
  ExpectSlotAsTheFrameDrewIt();
  ExpectSignal({{500, 2}, {800, 2}, {500, 2}, {800, 2}, {500, 2}});
  // A pause of about 2.5 seconds crosses two or three whole seconds, depending on where in a
  // second it began.
  const long long added = clock_.TotalTime - startTotal_;
  EXPECT_GE(added, 2);
  EXPECT_LE(added, 3);
  EXPECT_EQ(ClicksAfter(5).size(), static_cast<std::size_t>(added));
  EXPECT_NEAR(console_.Elapsed() - startTime_, 25 * ticks::WaitLength(0.1), 1e-9);
}

TEST_P(AnswerFeedbackTest, WrongAnswerKeepsTheDotsAndTheFieldAndCountsItsPause) {
  ShowWrong(console_, clock_);
  ExpectWordsWithDots();
  EXPECT_EQ(RowUtf8(console_.Screen(), 17, WordColumn, WordColumn + 4), "AGXNT");
  ExpectMessageThroughout(" FOUT! ");
  ExpectSlotAsTheFrameDrewIt();
  // One tone of ten ticks, as long as the five two-tick tones of a right answer together.
  ExpectSignal({{100, 10}});
  const long long added = clock_.TotalTime - startTotal_;
  EXPECT_GE(added, 2);
  EXPECT_LE(added, 3);
  EXPECT_EQ(ClicksAfter(1).size(), static_cast<std::size_t>(added));
}

TEST_P(AnswerFeedbackTest, RevealShowsTheWordAndCostsExactlyFiftySeconds) {
  ShowReveal(console_, clock_, "AGENT", WordColumn);
  ExpectWordsComplete();
  EXPECT_EQ(RowUtf8(console_.Screen(), 17, WordColumn, WordColumn + 4), "AGENT");
  EXPECT_TRUE(RowHasColours(console_.Screen(), 17, WordColumn, WordColumn + 4, 15, FunnelBackground()));
  // A reveal has no message: the slot must stay shaded at every wait.
  for (const auto& slot : console_.slotAtWaits) EXPECT_EQ(slot, "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
  ExpectSlotAsTheFrameDrewIt();
  ExpectSignal({{200, 2}, {150, 2}, {100, 2}, {70, 2}, {50, 2}});

  EXPECT_EQ(clock_.TotalTime - startTotal_, 50);
  // Three blanks and two digits fill the five cells; this holds because the total was still near
  // zero, giving 50 or a little more.
  EXPECT_EQ(RowUtf8(console_.Screen(), 21, 71, 75), std::to_string(startTotal_ + 50).insert(0, 3, ' '));
  const auto clicks = ClicksAfter(5);
  ASSERT_EQ(clicks.size(), 50u);
  // The first click comes after 0.9 second and the last, with k = 49, about 4.9 seconds later.
  for (std::size_t k = 0; k < clicks.size(); ++k)
    EXPECT_NEAR(clicks[k].queuedAt, startTime_ + ticks::WaitLength(0.9) + k * ticks::WaitLength(0.1), 1e-9);
  // The six seconds the reveal took are not counted afterwards either.
  clock_.AdvanceClock();
  // Had the clock kept its old reference time, this advance would add the reveal's own duration on
  // top of the fifty.
  EXPECT_EQ(clock_.TotalTime - startTotal_, 50);
}

INSTANTIATE_TEST_SUITE_P(Displays, AnswerFeedbackTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Monochrome" : "Colour"; });

}  // namespace
}  // namespace knoopspel

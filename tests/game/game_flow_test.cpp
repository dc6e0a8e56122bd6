/*
 * Plays whole games on a virtual console and checks the screen, tones and virtual clock. A test
 * hands GamePlayer a callback; the game calls it when it reads the keyboard with no key pending,
 * and the callback schedules the next keys. Every such look is kept in `views`, so the number of
 * views tells how often the game waited for the player. After the game returns, the tests examine
 * the final screen and the recorded tones. Keys scheduled during feedback suppress the look that
 * would otherwise follow, which the tests on ESC rely on.
 */
#include "game/game_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "game/game_colours.h"
#include "game/game_player.h"

namespace knoopspel {
namespace {

using testing::CtrlYKey;
using testing::EnterKey;
using testing::EscKey;
using testing::GamePlayer;
using testing::GameView;
using testing::RowHasColours;
using testing::RowUtf8;

// What a reveal takes on the console: its pause and fifty steps of the count.
const double RevealLength = ticks::WaitLength(0.9) + 50 * ticks::WaitLength(0.1);

// F(1) is F1 itself and F(2) the code after it, so this relies on the function keys having
// consecutive codes.
Key F(int n) { return Key::Extended(static_cast<std::uint8_t>(keys::F1.Code() + n - 1)); }

// Compares doubles exactly: a tone counts only if the game queued precisely this frequency and
// length.
bool IsTone(const RecordedTone& tone, double frequency, double ticks) {
  return tone.frequency == frequency && tone.ticks == ticks;
}
// Keeps the order in which the tones were queued.
std::vector<RecordedTone> TonesOf(const GamePlayer& player, double frequency, double ticks) {
  std::vector<RecordedTone> found;
  for (const auto& tone : player.console.Tones())
    if (IsTone(tone, frequency, ticks)) found.push_back(tone);
  return found;
}
// Signals are recognised by their first tone.
std::size_t RightSignals(const GamePlayer& p) { return TonesOf(p, 800, 2).size() / 2; }
// Shares its frequency of 100 with the beep below; only the length, 10 against 2, tells the two
// apart.
std::size_t WrongSignals(const GamePlayer& p) { return TonesOf(p, 100, 10).size(); }
std::size_t RevealSignals(const GamePlayer& p) { return TonesOf(p, 200, 2).size(); }
// Returns the tones and not their number, because tests also check when each beep was queued.
std::vector<RecordedTone> Beeps(const GamePlayer& p) { return TonesOf(p, 100, 2); }

// Takes one combination per pair from the looks at it. A further attempt repeats the pair number
// and is skipped: pair numbers 1, 1, 2 add an entry at the first look, none at the second (1 > 1
// fails) and one at the third (2 > 1).
std::vector<int> CombosOfPairs(const std::vector<GameView>& views) {
  std::vector<int> combos;
  for (const auto& view : views)
    if (!view.endPrompt && (combos.empty() || view.pairNumber > static_cast<int>(combos.size())))
      combos.push_back(view.combo);
  return combos;
}

// The parameter selects the monochrome display; the expected colours of the word box and the
// funnel follow from it.
class WholeGameTest : public ::testing::TestWithParam<bool> {
 protected:
  bool Mono() const { return GetParam(); }
  ColourPair Box() const { return Mono() ? ColourPair{0, 7} : ColourPair{15, 4}; }
  int FunnelBackground() const { return Mono() ? 0 : 1; }

  // What every first attempt at a pair shows.
  void ExpectFreshPair(const GameView& view, int pairNumber) {
    const CellScreen& screen = player_.console.Screen();
    const auto& combo = player_.words.cells[view.combo];
    const int length = static_cast<int>(view.common.size());
    // Without a recognised combination the view has an empty common part and word column 0, so the
    // checks below would mean nothing. The assertion leaves this helper only; the calling test
    // goes on.
    ASSERT_NE(view.combo, 0) << "pair " << pairNumber;
    EXPECT_EQ(view.pairNumber, pairNumber);
    // The label takes 11 of the 16 cells and the number is right-aligned in the other five: four
    // blanks and "1", or three blanks and "10".
    EXPECT_EQ(RowUtf8(screen, 21, 5, 20),
              "Woord.....:" + std::string(pairNumber < 10 ? 4 : 3, ' ') + std::to_string(pairNumber));
    EXPECT_TRUE(RowHasColours(screen, 21, 5, 20, 14, 0));
    // Centres the common part around column 40: five letters start at 41 - 3 = 38 and end at 42,
    // four start at 41 - 2 = 39.
    EXPECT_EQ(view.wordColumn, 41 - (length + 1) / 2);
    const std::string dots(length, '.');
    // The upper word is prefix plus common part, so its prefix ends just left of wordColumn and
    // its dots stand straight above those of row 11.
    EXPECT_EQ(RowUtf8(screen, 9, view.wordColumn - static_cast<int>(combo[PrefixColumn].size()),
                      view.wordColumn + length - 1),
              combo[PrefixColumn] + dots);
    EXPECT_EQ(RowUtf8(screen, 11, view.wordColumn, view.wordColumn + length - 1), dots);
    EXPECT_EQ(view.field, dots) << "the field lies under the dots";
    EXPECT_TRUE(RowHasColours(screen, 17, view.wordColumn, view.wordColumn + length - 1, 0, 7));
    // The funnel is 29 cells wide here, columns 26 to 54. Five letters from column 38 leave 12
    // blanks on the left and 54 - 38 - 5 + 1 = 12 on the right.
    EXPECT_EQ(RowUtf8(screen, 17, 26, view.wordColumn - 1), std::string(view.wordColumn - 26, ' '));
    EXPECT_EQ(RowUtf8(screen, 17, view.wordColumn + length, 54), std::string(54 - view.wordColumn - length + 1, ' '));
    EXPECT_TRUE(RowHasColours(screen, 17, 26, view.wordColumn - 1, 15, FunnelBackground()));
    EXPECT_TRUE(RowHasColours(screen, 17, view.wordColumn + length, 54, 15, FunnelBackground()));
    EXPECT_EQ(RowUtf8(screen, 7, 22, 58), "╔═══════════════════════════════════╗");
    // Samples the left edge at the top of the box and the right edge at the bottom.
    EXPECT_EQ(RowUtf8(screen, 8, 22, 22) + RowUtf8(screen, 12, 58, 58), "║║");
    EXPECT_EQ(RowUtf8(screen, 13, 22, 58), "╚═══════════════════════════════════╝");
    for (int row = 7; row <= 13; ++row)
      EXPECT_TRUE(RowHasColours(screen, row, 22, 58, Box().foreground, Box().background)) << "row " << row;
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorRow(), 17);
    EXPECT_EQ(screen.CursorColumn(), view.wordColumn);
  }

  // Called after the game has returned, so the prompt must still be standing on the final screen.
  void ExpectEndPrompt() {
    EXPECT_EQ(RowUtf8(player_.console.Screen(), 25, 34, 47), "Druk op ESCAPE");
    EXPECT_TRUE(RowHasColours(player_.console.Screen(), 25, 34, 47, 31, 0));
  }

  // Starts the clock at ten hours, in seconds. The test parameter is already set when the
  // fixture's members are built, so it can be used here.
  GamePlayer player_{10 * 3600.0, GetParam()};
};

TEST_P(WholeGameTest, EveryPairAnsweredRight) {
  double promptAt = 0;
  player_.Play([&](GamePlayer& p, const GameView& view) {
    if (view.endPrompt) {
      promptAt = view.at;
      p.Press({EscKey}, 0.5);
      return;
    }
    // The current look is already in `views`, so its size is the pair number as long as no pair is
    // looked at twice.
    ExpectFreshPair(view, static_cast<int>(p.views.size()));
    p.AnswerRight(view);
  });

  // Ten pairs with one look each, plus the look at the prompt.
  ASSERT_EQ(player_.views.size(), 11u);
  const auto combos = CombosOfPairs(player_.views);
  EXPECT_EQ(std::set<int>(combos.begin(), combos.end()).size(), 10u) << "ten different combinations";
  EXPECT_EQ(RightSignals(player_), 10u);
  EXPECT_EQ(WrongSignals(player_), 0u);

  // The finished screen: the tenth pair complete, the time, the prompt.
  ExpectEndPrompt();
  const GameView& last = player_.views[9];
  const auto& combo = player_.words.cells[last.combo];
  EXPECT_EQ(testing::Trimmed(RowUtf8(player_.console.Screen(), 9, 23, 57)), combo[PrefixColumn] + combo[CommonColumn]);
  EXPECT_EQ(testing::Trimmed(RowUtf8(player_.console.Screen(), 11, 23, 57)), combo[CommonColumn] + combo[SuffixColumn]);
  EXPECT_EQ(testing::Trimmed(RowUtf8(player_.console.Screen(), 17, 26, 54)), combo[CommonColumn]);
  // The same row 20 as in the empty frame, so no feedback text is left in it.
  EXPECT_EQ(RowUtf8(player_.console.Screen(), 20, 29, 51), "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
  // The clock shows whole seconds, hence the tolerance of a second.
  EXPECT_NEAR(static_cast<double>(player_.ShownTime()), promptAt, 1.0) << "the clock counted the whole game";
  EXPECT_NEAR(player_.console.Elapsed(), promptAt + 0.5, 0.01) << "ESC ends the game at once";
}

// Each of the first three pairs is answered wrong once and then right, with a different kind of
// mistake: untouched dots, one wrong letter, and a last letter left out. The callback picks its
// keys by the number of the look, so an extra or lost look shifts all later steps.
TEST_P(WholeGameTest, WrongAnswersKeepThePairAndTheFieldKeepsTheWrongText) {
  player_.Play([&](GamePlayer& p, const GameView& view) {
    if (view.endPrompt) return p.Press({EscKey});
    const std::string& common = view.common;
    const int length = static_cast<int>(common.size());
    const std::string dots(length, '.');
    const std::size_t look = p.views.size();  // 1-based number of this look
    switch (look) {
      case 1: return p.Press({EnterKey});  // Enter on the dots
      case 2:
        EXPECT_EQ(view.pairNumber, 1);
        EXPECT_EQ(view.field, dots);
        return p.AnswerRight(view);
      case 3: p.Type("q"); return p.Press({EnterKey}, 0.05);
      case 4:
        EXPECT_EQ(view.pairNumber, 2);
        // Index 2 is the third look, the first one at pair 2; a wrong answer must not draw a new
        // combination.
        EXPECT_EQ(view.combo, p.views[2].combo);
        // The typed "q" appears as a capital and replaces the first dot only.
        EXPECT_EQ(view.field, "Q" + dots.substr(1)) << "the field keeps the wrong answer";
        EXPECT_EQ(RowUtf8(p.console.Screen(), 11, view.wordColumn, view.wordColumn + length - 1), dots)
            << "the words keep their dots";
        EXPECT_EQ(RowUtf8(p.console.Screen(), 20, 29, 51), "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║");
        p.Press({CtrlYKey});
        return p.AnswerRight(view);
      // Types all letters but the last, so the last cell of the field keeps its dot.
      case 5: p.Type(testing::LowerCase(common.substr(0, length - 1))); return p.Press({EnterKey}, 0.05);
      case 6:
        // One dot left in the field made the answer wrong; End goes to the last cell.
        EXPECT_EQ(view.field, common.substr(0, length - 1) + ".");
        p.Press({keys::End});
        p.Type(testing::LowerCase(common.substr(length - 1)), 0.05);
        return p.Press({EnterKey}, 0.05);
      default: return p.AnswerRight(view);
    }
  });
  EXPECT_EQ(WrongSignals(player_), 3u);
  EXPECT_EQ(RightSignals(player_), 10u);
  // Ten right answers, three wrong ones and the prompt make 14 looks.
  ASSERT_EQ(player_.views.size(), 14u);
  EXPECT_TRUE(player_.views.back().endPrompt);
}

// An answer wrong in one letter only is wrong wherever that letter is: the
// first, the second, one in the middle, the last. Each keeps the pair with
// " FOUT! ", and the right answer then moves on to the next.
TEST_P(WholeGameTest, AnAnswerWrongInOneLetterIsWrongWhereverThatLetterIs) {
  // The place of the wrong letter in a common part of `length` letters, pair by pair.
  const std::vector<std::size_t (*)(std::size_t)> places = {
      [](std::size_t) -> std::size_t { return 0; },
      [](std::size_t) -> std::size_t { return 1; },
      [](std::size_t length) { return length / 2; },
      [](std::size_t length) { return length - 1; },
  };
  // Also counts the pairs: its size before an answer is added picks the place of the wrong letter.
  // With five answers stored, 5 % 4 = 1 makes the second letter wrong.
  std::vector<std::string> wrongAnswers;
  player_.Play([&](GamePlayer& p, const GameView& view) {
    if (view.endPrompt) return p.Press({EscKey});
    const std::string& common = view.common;
    // Dots throughout mean a first attempt, since after a mistake the field still holds the wrong
    // text.
    if (view.field == std::string(common.size(), '.')) {  // the pair's first attempt
      std::string wrong = testing::LowerCase(common);
      const std::size_t place = places[wrongAnswers.size() % places.size()](common.size());
      // Swaps in "q", or "x" where the letter already is a "q", so the result always differs from
      // the right answer.
      wrong[place] = wrong[place] == 'q' ? 'x' : 'q';
      wrongAnswers.push_back(wrong);
      p.Type(wrong);
      return p.Press({EnterKey}, 0.05);
    }
    // The last element is the current look, so the one before it is the failed first attempt at
    // this pair.
    const GameView& before = p.views[p.views.size() - 2];
    EXPECT_EQ(view.pairNumber, before.pairNumber) << "after " << wrongAnswers.back() << " for " << common;
    EXPECT_EQ(view.combo, before.combo);
    p.Press({CtrlYKey});
    p.AnswerRight(view);
  });
  EXPECT_EQ(wrongAnswers.size(), 10u);
  EXPECT_EQ(WrongSignals(player_), 10u);
  EXPECT_EQ(RightSignals(player_), 10u);
  // Two looks at each of the ten pairs, then the prompt.
  ASSERT_EQ(player_.views.size(), 21u);
  EXPECT_TRUE(player_.views.back().endPrompt);
}

// Pair 1 is answered wrong and then revealed, pairs 2 to 9 are answered right and pair 10 is
// revealed. That gives 2 + 8 + 1 looks, and the prompt makes the twelfth.
TEST_P(WholeGameTest, RevealsCostFiftySecondsAndTheTenthLeadsToThePrompt) {
  double promptAt = 0;
  long long timeAtPrompt = 0;
  std::size_t tonesBeforePrompt = 0;
  player_.Play([&](GamePlayer& p, const GameView& view) {
    if (view.endPrompt) {
      promptAt = view.at;
      timeAtPrompt = view.totalTime;
      // Remembered before any key is pressed at the prompt, so that the tones queued from here on
      // can be separated below.
      tonesBeforePrompt = p.console.Tones().size();
      p.Press({keys::Left, F(1), testing::CharKey('x')}, 0.5, 0.5);
      p.Press({EscKey}, 5);
      return;
    }
    const std::size_t look = p.views.size();
    if (look == 1) return p.Press({EnterKey});                       // pair 1 wrong ...
    if (look == 2 || view.pairNumber == 10) return p.Press({F(1)});  // ... then revealed
    p.AnswerRight(view);
  });

  ExpectEndPrompt();
  ASSERT_EQ(player_.views.size(), 12u);
  EXPECT_EQ(RevealSignals(player_), 2u);
  EXPECT_EQ(WrongSignals(player_), 1u);
  EXPECT_EQ(RightSignals(player_), 8u);

  const CellScreen& screen = player_.console.Screen();
  // Index 10 is the look at pair 10, because pair 1 took two looks.
  const GameView& tenth = player_.views[10];
  const int length = static_cast<int>(tenth.common.size());
  EXPECT_EQ(RowUtf8(screen, 17, tenth.wordColumn, tenth.wordColumn + length - 1), tenth.common);
  // A revealed answer stands in the funnel's colours, not in the 0 on 7 of a field open for
  // typing.
  EXPECT_TRUE(RowHasColours(screen, 17, tenth.wordColumn, tenth.wordColumn + length - 1, 15, FunnelBackground()));
  EXPECT_EQ(RowUtf8(screen, 9, tenth.wordColumn, tenth.wordColumn + length - 1), tenth.common);
  EXPECT_EQ(RowUtf8(screen, 11, tenth.wordColumn, tenth.wordColumn + length - 1), tenth.common);

  // The reveals' own time is replaced by their penalties.
  EXPECT_NEAR(static_cast<double>(timeAtPrompt), promptAt - 2 * RevealLength + 100, 1.0);
  // At the prompt the clock stands still; other keys beep and do not end the game.
  EXPECT_EQ(player_.ShownTime(), timeAtPrompt);
  // Three keys half a second apart and ESC five seconds later: 3 * 0.5 + 5 = 6.5.
  EXPECT_GE(player_.console.Elapsed(), promptAt + 6.5);
  const std::vector<RecordedTone> atPrompt(
      player_.console.Tones().begin() + static_cast<std::ptrdiff_t>(tonesBeforePrompt), player_.console.Tones().end());
  ASSERT_EQ(atPrompt.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(IsTone(atPrompt[k], 100, 2));
    // The beeps come as the keys arrive, at 0.5, 1.0 and 1.5 seconds after the prompt.
    EXPECT_NEAR(atPrompt[k].queuedAt, promptAt + 0.5 * (k + 1), 0.002) << "beep " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, WholeGameTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Monochrome" : "Colour"; });

// ESC abandons the game from the field and from every feedback.
class AbandonTest : public ::testing::Test {
 protected:
  // Answers every pair right except where `special` schedules its own keys.
  void Play(std::function<bool(GamePlayer&, const GameView&)> special) {
    // `special` returns true when it has scheduled the keys for this look. On false the right
    // answer is scheduled, so it must not have pressed anything itself.
    player_.Play([&](GamePlayer& p, const GameView& view) {
      if (view.endPrompt) {
        sawPrompt_ = true;
        return p.Press({EscKey});
      }
      if (!special(p, view)) p.AnswerRight(view);
    });
  }

  // The flag is set only when the player gets a look at the prompt, which does not happen if a key
  // is already waiting there. Row 25 is therefore checked as well.
  void ExpectNoEndPrompt() {
    EXPECT_FALSE(sawPrompt_);
    EXPECT_EQ(RowUtf8(player_.console.Screen(), 25), std::string(80, ' '));
  }

  GamePlayer player_;
  bool sawPrompt_ = false;
};

TEST_F(AbandonTest, EscInTheFieldReturnsAtOnce) {
  double escAt = 0;
  Play([&](GamePlayer& p, const GameView& view) {
    if (view.pairNumber != 3) return false;
    p.Type("ab");
    p.Press({EscKey}, 0.2);
    // "a" comes 0.3 after the look, "b" 0.05 later and ESC 0.2 after that.
    escAt = view.at + 0.3 + 0.05 + 0.2;
    return true;
  });
  ExpectNoEndPrompt();
  EXPECT_EQ(player_.views.size(), 3u);
  EXPECT_NEAR(player_.console.Elapsed(), escAt, 0.01);
  EXPECT_EQ(RowUtf8(player_.console.Screen(), 21, 16, 20), "    3");
  // The right answers to the first two pairs have sounded by then, so there is a last tone to
  // compare.
  EXPECT_EQ(player_.console.Tones().back().queuedAt < escAt, true) << "no feedback after ESC";
}

TEST_F(AbandonTest, EscInTheFieldOfALaterAttempt) {
  Play([&](GamePlayer& p, const GameView& view) {
    if (view.pairNumber != 1) return false;
    // Enter on the untouched dots is the wrong first attempt; ESC follows at the second look.
    p.Press({p.views.size() == 1 ? EnterKey : EscKey});
    return true;
  });
  ExpectNoEndPrompt();
  EXPECT_EQ(player_.views.size(), 2u);
  EXPECT_EQ(WrongSignals(player_), 1u);
}

TEST_F(AbandonTest, EscDuringAWrongAnswerEndsBeforeTheNextEntry) {
  double enterAt = 0;
  Play([&](GamePlayer& p, const GameView& view) {
    if (view.pairNumber != 2) return false;
    p.Type("q");
    p.Press({EnterKey}, 0.05);
    p.Press({EscKey}, 1.0);
    // "q" comes after 0.3 seconds and Enter 0.05 later. ESC, a second after Enter, falls within
    // the pause of 25 waits.
    enterAt = view.at + 0.35;
    return true;
  });
  ExpectNoEndPrompt();
  EXPECT_EQ(player_.views.size(), 2u);
  EXPECT_EQ(WrongSignals(player_), 1u);
  EXPECT_NEAR(player_.console.Elapsed(), enterAt + 25 * ticks::WaitLength(0.1), 0.01) << "right after the pause";
  // RowText counts from 0 and screen columns from 1, hence the - 1.
  EXPECT_EQ(player_.console.Screen().RowText(17).substr(player_.views[1].wordColumn - 1, 1), "Q")
      << "the field was not blanked for another attempt";
}

// Adds only the parameter: AbandonTest already derives from ::testing::Test, and TestWithParam
// would bring in a second copy of that base.
class AbandonAfterFeedbackTest : public AbandonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AbandonAfterFeedbackTest, EscDuringFeedbackShowsTheNextPairFirst) {
  const bool reveal = GetParam();
  Play([&](GamePlayer& p, const GameView& view) {
    if (view.pairNumber != 4) return false;
    if (reveal)
      p.Press({F(1)});
    else
      p.AnswerRight(view);
    p.Press({EscKey}, 1.0);
    return true;
  });
  ExpectNoEndPrompt();
  // ESC is already waiting when the fifth pair's field opens, so the player gets no look at that
  // pair and it is read from the final screen below.
  ASSERT_EQ(player_.views.size(), 4u);
  const CellScreen& screen = player_.console.Screen();
  EXPECT_EQ(RowUtf8(screen, 21, 16, 20), "    5");
  const int shown = testing::ShownCombination(player_.words, screen);
  ASSERT_NE(shown, 0);
  const auto earlier = CombosOfPairs(player_.views);
  EXPECT_EQ(std::count(earlier.begin(), earlier.end(), shown), 0) << "a new combination";
  const std::string& common = player_.words.cells[shown][CommonColumn];
  EXPECT_NE(RowUtf8(screen, 11, 23, 57).find(std::string(common.size(), '.')), std::string::npos)
      << "the fifth pair stands with its dots";
  EXPECT_EQ(testing::Trimmed(RowUtf8(screen, 17, 26, 54)), player_.views[3].common)
      << "the fourth pair's field is still there";
}

INSTANTIATE_TEST_SUITE_P(Feedback, AbandonAfterFeedbackTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Reveal" : "RightAnswer"; });

TEST_F(AbandonTest, KeysTypedDuringTheLastFeedbackBeepAtThePromptAndEscEndsIt) {
  double enterAt = 0;
  Play([&](GamePlayer& p, const GameView& view) {
    if (view.pairNumber != 10) return false;
    p.AnswerRight(view);
    // The first letter comes at 0.3, the others and Enter 0.05 apart. Four letters put Enter at
    // 0.3 + 4 * 0.05 = 0.5 after the look.
    enterAt = view.at + 0.3 + 0.05 * static_cast<double>(view.common.size());
    p.Press({testing::CharKey('a'), testing::CharKey('b'), F(2), EscKey}, 0.5, 0.3);
    return true;
  });
  EXPECT_EQ(player_.views.size(), 10u) << "the prompt found ESC waiting";
  EXPECT_EQ(RowUtf8(player_.console.Screen(), 25, 34, 47), "Druk op ESCAPE");
  const auto beeps = Beeps(player_);
  // Beeps are counted over the whole game, so three also means that none sounded before the
  // prompt.
  ASSERT_EQ(beeps.size(), 3u);
  const double promptAt = enterAt + 25 * ticks::WaitLength(0.1);
  // All three keys were waiting, so their beeps are queued together as soon as the prompt reads
  // them.
  for (const auto& beep : beeps) EXPECT_NEAR(beep.queuedAt, promptAt, 0.01);
  EXPECT_NEAR(player_.console.Elapsed(), promptAt, 0.01);
}

TEST_F(AbandonTest, OtherKeysTypedDuringFeedbackAreDiscarded) {
  Play([&](GamePlayer& p, const GameView& view) {
    // A leftover "x" or "y" would show up in the next field, and a leftover F1 would reveal that
    // pair.
    EXPECT_EQ(view.field, std::string(view.common.size(), '.')) << "pair " << view.pairNumber;
    EXPECT_EQ(view.pairNumber, static_cast<int>(p.views.size()));
    p.AnswerRight(view);
    // The tenth pair is left out, because keys typed during its feedback do beep at the prompt.
    if (view.pairNumber < 10)
      p.Press({testing::CharKey('x'), testing::CharKey('y'), keys::Left, F(1), testing::CharKey('\x82')}, 0.5, 0.2);
    return true;
  });
  EXPECT_TRUE(sawPrompt_);
  EXPECT_EQ(RevealSignals(player_), 0u);
  EXPECT_EQ(RightSignals(player_), 10u);
  EXPECT_TRUE(Beeps(player_).empty());
}

// Reveals every pair with identical timing, so the clock at the start is the only thing that
// differs between the games compared.
TEST(GameFlow, GamesStartedAtTheSameClockDrawTheSamePairs) {
  auto combosOf = [](double clockAtStart) {
    GamePlayer player(clockAtStart);
    player.Play([](GamePlayer& p, const GameView& view) {
      if (view.endPrompt) return p.Press({EscKey});
      p.Press({F(1)}, 0.01);
    });
    return CombosOfPairs(player.views);
  };
  EXPECT_EQ(combosOf(40000), combosOf(40000));
  EXPECT_NE(combosOf(40000), combosOf(40001));
}

TEST(GameFlow, ManyGamesDrawTenDifferentRowsUniformly) {
  constexpr int games = 500;
  WordTable words;
  LoadWords(words);
  // One element more than there are rows, so that row numbers starting at 1 index it directly;
  // element 0 stays unused.
  std::vector<int> counts(words.ComboCount + 1, 0);
  for (int game = 0; game < games; ++game) {
    // Every game starts 3.7 seconds later than the one before, since equal starting clocks would
    // draw equal pairs.
    GamePlayer player(8 * 3600.0 + 3.7 * game);
    player.Play([](GamePlayer& p, const GameView& view) {
      if (view.endPrompt) return p.Press({EscKey}, 0.01);
      p.Type(view.common, 0.01, 0.01);
      p.Press({EnterKey}, 0.01);
    });
    const auto combos = CombosOfPairs(player.views);
    ASSERT_EQ(combos.size(), 10u);
    ASSERT_EQ(std::set<int>(combos.begin(), combos.end()).size(), 10u) << "game " << game;
    for (int combo : combos) {
      ASSERT_GE(combo, 1);
      ASSERT_LE(combo, words.ComboCount);
      ++counts[combo];
    }
  }
  // 500 games give 5000 draws, about 20.9 for each of 239 rows. The limits below belong to that
  // number of rows and must change with the size of the table.
  const double expected = 10.0 * games / words.ComboCount;
  double chiSquare = 0;
  for (int row = 1; row <= words.ComboCount; ++row) chiSquare += std::pow(counts[row] - expected, 2) / expected;
  // 238 degrees of freedom: outside 176..311 has a chance below 0.2 % for uniform draws.
  RecordProperty("chi_square", std::to_string(chiSquare));
  EXPECT_GT(chiSquare, 176);
  EXPECT_LT(chiSquare, 311);
  EXPECT_EQ(std::count(counts.begin() + 1, counts.end(), 0), 0) << "every row comes up";
}

// With rows 1 to 9 used, row 10 is the only one left to draw. Repeating the draw 200 times makes
// it practically impossible to pass by luck.
TEST(GameFlow, DrawNeverRepeatsAUsedRow) {
  VirtualConsole console;
  UsedComboTable used{};
  for (int k = 1; k <= 9; ++k) used[k - 1] = k;
  for (int draw = 0; draw < 200; ++draw) EXPECT_EQ(DrawCombination(console, 10, used), 10);
}

}  // namespace
}  // namespace knoopspel

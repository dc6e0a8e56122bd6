/*
 * Checks the daily puzzle from the bottom up: day numbers, the ten combinations a date gives, the
 * line to share, and then whole games played on the virtual console. The game tests take the list
 * from Puzzle as the expected order and compare it with the combinations seen in the player's
 * recorded views. Their fixture supplies the date through a callback and collects the offered
 * lines, so a test can move the date during play.
 */
#include "game/daily_puzzle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/game_flow.h"
#include "game/game_player.h"

namespace knoopspel {
namespace {

using testing::EscKey;
using testing::GamePlayer;
using testing::GameView;

// Combinations are numbered from 1 to this value, with 0 left for a view that has none.
constexpr int Combos = 239;

std::vector<int> Puzzle(CalendarDate date) { return DailyCombos(date, Combos, PairsPerGame); }

// Written without leading zeros, as in 2027-1-2; it only labels failures.
std::string Named(CalendarDate date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

// The day after `date`, counted the slow way, with the leap years' rule.
CalendarDate NextDay(CalendarDate date) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By this rule 2000 and 2028 are leap years and 2100 is not.
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  const int length = lengths[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  // The day overflows first and carries into the month, then the year: 31 December 2027 becomes
  // day 32, then month 13, then 1 January 2028.
  if (++date.day > length) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

// The dates sit around the leap rule's edges: 1 March 2000 is 60 days after 1 January (31 + 29),
// while 1 March 2100 follows a February of 28 days. The day before the epoch must give -1.
TEST(CalendarDate, DayNumbersCountFromTheFirstOf1970) {
  struct Case {
    CalendarDate date;
    long long day;
  };
  for (const Case& c : std::vector<Case>{{{1970, 1, 1}, 0},
                                         {{1969, 12, 31}, -1},
                                         {{2000, 1, 1}, 10957},
                                         {{2000, 3, 1}, 11017},
                                         {{2027, 1, 2}, 20820},
                                         {{2027, 12, 31}, 21183},
                                         {{2028, 2, 29}, 21243},
                                         {{2100, 3, 1}, 47541}})
    EXPECT_EQ(DayNumber(c.date), c.day) << Named(c.date);
}

TEST(CalendarDate, EachDayUntil2400IsOneAfterTheDayBefore) {
  CalendarDate date{1970, 1, 1};
  // ASSERT stops at the first wrong day; otherwise one slip would be reported again for every
  // later date.
  for (long long day = 0; date.year < 2400; ++day, date = NextDay(date)) ASSERT_EQ(DayNumber(date), day) << Named(date);
}

TEST(DailyPuzzle, ADateHasTenDifferentRowsOfTheTable) {
  for (const CalendarDate date : {CalendarDate{2027, 1, 2}, CalendarDate{2028, 2, 29}, CalendarDate{2027, 12, 31},
                                  CalendarDate{2028, 1, 1}, CalendarDate{2027, 1, 1}, CalendarDate{2100, 3, 1}}) {
    const std::vector<int> combos = Puzzle(date);
    ASSERT_EQ(combos.size(), 10u) << Named(date);
    // A set drops duplicates, so its size is 10 only if all ten combinations differ.
    EXPECT_EQ(std::set<int>(combos.begin(), combos.end()).size(), 10u) << Named(date);
    for (int combo : combos) {
      EXPECT_GE(combo, 1) << Named(date);
      EXPECT_LE(combo, Combos) << Named(date);
    }
  }
}

// Besides an ordinary pair of days, the neighbours lie across a year's end and on both sides of 29
// February.
TEST(DailyPuzzle, TheSameDateGivesTheSamePuzzleAndTheNextDayAnother) {
  EXPECT_EQ(Puzzle({2027, 1, 2}), Puzzle({2027, 1, 2}));
  EXPECT_NE(Puzzle({2027, 1, 2}), Puzzle({2027, 1, 3}));
  EXPECT_NE(Puzzle({2027, 12, 31}), Puzzle({2028, 1, 1}));
  EXPECT_NE(Puzzle({2028, 2, 28}), Puzzle({2028, 2, 29}));
  EXPECT_NE(Puzzle({2028, 2, 29}), Puzzle({2028, 3, 1}));
}

// Over three years every combination comes back, each time at least 23
// days after it was last played, and every day's ten are all different.
TEST(DailyPuzzle, NoCombinationComesBackWithin23Days) {
  // Starting at -1000 makes the first appearance pass the gap check: on day 0 the gap is 1000. The
  // extra slot lets combinations index the vectors directly.
  std::vector<long long> lastPlayed(Combos + 1, -1000);
  std::vector<int> timesPlayed(Combos + 1, 0);
  CalendarDate date = FirstPuzzleDay;
  for (long long day = 0; day < 3 * 365LL; ++day, date = NextDay(date)) {
    for (int combo : Puzzle(date)) {
      // 23 is the longest gap that can hold for all: 23 days use 230 of the 239 combinations, and
      // a 24th would need 240.
      ASSERT_GE(day - lastPlayed[combo], 23) << "row " << combo << " on " << Named(date);
      lastPlayed[combo] = day;
      ++timesPlayed[combo];
    }
  }
  // 1095 days of ten make 10950 plays, about 45.8 for each combination, so 44 leaves little room
  // for an uneven deal.
  for (int combo = 1; combo <= Combos; ++combo) EXPECT_GE(timesPlayed[combo], 44) << "row " << combo;
}

TEST(DailyPuzzle, TwoDates23DaysApartMayShareCombinationsButAreNotTheSamePuzzle) {
  const std::vector<int> first = Puzzle({2027, 1, 2});
  // 25 January is exactly 23 days after 2 January, the shortest distance at which combinations may
  // return.
  const std::vector<int> later = Puzzle({2027, 1, 25});
  EXPECT_NE(first, later);
  // Shuffled anew: the round after does not deal the table in the same order.
  std::vector<int> round1, round2;
  CalendarDate date{2027, 1, 2};
  // Each list gets 24 days of ten, 240 numbers in the order they are played.
  for (int day = 0; day < 48; ++day, date = NextDay(date))
    for (int combo : Puzzle(date)) (day < 24 ? round1 : round2).push_back(combo);
  // Compares positions 10 to 199, which are 19 whole days from the middle of each list, so
  // differences at the ends alone cannot satisfy the check.
  EXPECT_NE(std::vector<int>(round1.begin() + 10, round1.begin() + 200),
            std::vector<int>(round2.begin() + 10, round2.begin() + 200));
}

// Early dates are held at the first puzzle, however far back they lie.
TEST(DailyPuzzle, DatesBeforeTheFirstPuzzleGetTheFirst) {
  EXPECT_EQ(Puzzle({2026, 12, 31}), Puzzle(FirstPuzzleDay));
  EXPECT_EQ(Puzzle({1970, 1, 1}), Puzzle(FirstPuzzleDay));
}

// The arguments after the date are words, seconds and reveals. Numbers appear without grouping, so
// 1000 seconds stays 1000, and a count of 0 reveals is still written out.
TEST(DailyPuzzle, TheLineToShareNamesTheDateInDutchTheTimeAndTheReveals) {
  EXPECT_EQ(ShareLine({2027, 1, 2}, 10, 187, 1),
            "KNOOPSPEL 2 januari 2027 \u2014 10 woorden in 187 seconden, 1 \u00d7 F1");
  EXPECT_EQ(ShareLine({2028, 12, 31}, 10, 95, 0),
            "KNOOPSPEL 31 december 2028 \u2014 10 woorden in 95 seconden, 0 \u00d7 F1");
  EXPECT_EQ(ShareLine({2027, 3, 9}, 10, 1000, 10),
            "KNOOPSPEL 9 maart 2027 \u2014 10 woorden in 1000 seconden, 10 \u00d7 F1");
}

// The same pair can be seen in several views, so consecutive repeats count once: 5, 5, 0, 9, 9
// gives 5, 9. The views of two games run together unless they are cleared in between.
std::vector<int> CombosPlayed(const std::vector<GameView>& views) {
  std::vector<int> combos;
  for (const GameView& view : views)
    if (!view.endPrompt && view.combo != 0 && (combos.empty() || combos.back() != view.combo))
      combos.push_back(view.combo);
  return combos;
}

// Esc at the end prompt finishes the session; at any other view the pair is answered correctly.
// The signature lets it be passed straight to Play.
void AnswerEveryPair(GamePlayer& p, const GameView& view) {
  if (view.endPrompt) return p.Press({EscKey});
  p.AnswerRight(view);
}

// A daily game on the virtual console, on the date in date_, and the lines
// it offers.
class DailyGameTest : public ::testing::Test {
 protected:
  DailyGameTest() {
    // Reads date_ at each call, so a change made during a game is what the next call sees.
    daily_.today = [this] { return date_; };
    daily_.offerShareLine = [this](const std::string& line) {
      offered_.push_back(line);
      // Looks at the screen at the moment of the offer, because by the time Play returns the
      // prompt may be gone.
      offeredAtPrompt_.push_back(player_.Look().endPrompt);
    };
  }

  CalendarDate date_{2027, 1, 2};
  DailyPuzzle daily_;
  GamePlayer player_;
  std::vector<std::string> offered_;
  std::vector<bool> offeredAtPrompt_;
};

// F1 on the fourth pair gives the single reveal in the line, and that pair still counts among the
// ten words. The second offer is an empty string, which withdraws the first.
TEST_F(DailyGameTest, AFinishedPuzzleOffersItsLineAtTheEndPromptAndWithdrawsIt) {
  // Stays at -1 if the end prompt never comes, which the check after the game then catches.
  long long finalTime = -1;
  player_.Play(
      [&](GamePlayer& p, const GameView& view) {
        if (view.endPrompt) {
          finalTime = view.totalTime;
          return p.Press({EscKey});
        }
        if (view.pairNumber == 4) return p.Press({keys::F1}, 0.2);
        p.AnswerRight(view);
      },
      &daily_);
  EXPECT_EQ(CombosPlayed(player_.views), Puzzle({2027, 1, 2}));
  ASSERT_GE(finalTime, 50);
  ASSERT_EQ(offered_.size(), 2u);
  EXPECT_EQ(offered_[0],
            "KNOOPSPEL 2 januari 2027 \u2014 10 woorden in " + std::to_string(finalTime) + " seconden, 1 \u00d7 F1");
  EXPECT_TRUE(offeredAtPrompt_[0]);
  EXPECT_EQ(offered_[1], "");
}

// Esc is pressed while the third pair is showing, so three combinations were seen although only
// two were answered.
TEST_F(DailyGameTest, AnAbandonedPuzzleOffersNothing) {
  player_.Play(
      [](GamePlayer& p, const GameView& view) {
        if (view.pairNumber == 3) return p.Press({EscKey});
        p.AnswerRight(view);
      },
      &daily_);
  const std::vector<int> puzzle = Puzzle({2027, 1, 2});
  EXPECT_EQ(CombosPlayed(player_.views), std::vector<int>(puzzle.begin(), puzzle.begin() + 3));
  EXPECT_TRUE(offered_.empty());
}

TEST_F(DailyGameTest, AGameStartedBeforeMidnightStaysThatDaysPuzzle) {
  player_.Play(
      [this](GamePlayer& p, const GameView& view) {
        // From here the callback reports the next day, so a game that looked up its puzzle again
        // would switch to other combinations.
        if (view.pairNumber == 5) date_ = CalendarDate{2027, 1, 3};
        AnswerEveryPair(p, view);
      },
      &daily_);
  EXPECT_EQ(CombosPlayed(player_.views), Puzzle({2027, 1, 2}));
  ASSERT_FALSE(offered_.empty());
  // The space before the 2 keeps a day such as 12 or 22 from matching.
  EXPECT_NE(offered_[0].find(" 2 januari 2027 "), std::string::npos) << offered_[0];
}

TEST_F(DailyGameTest, PlayingAgainStartsTheDaysPuzzleFromItsFirstPair) {
  player_.Play(AnswerEveryPair, &daily_);
  const std::vector<int> first = CombosPlayed(player_.views);
  // Without this the second list would begin with the first game's ten combinations. daily_ itself
  // is reused as it is, so progress kept in it would show.
  player_.views.clear();
  player_.Play(AnswerEveryPair, &daily_);
  EXPECT_EQ(CombosPlayed(player_.views), first);
  EXPECT_EQ(first, Puzzle({2027, 1, 2}));
}

// Play gets no daily puzzle here. Drawing the same ten out of 239 in the same order by chance is
// too unlikely to matter.
TEST(DailyGame, APlainGameDrawsByChance) {
  GamePlayer player;
  player.Play(AnswerEveryPair);
  EXPECT_NE(CombosPlayed(player.views), Puzzle({2027, 1, 2}));
}

}  // namespace
}  // namespace knoopspel

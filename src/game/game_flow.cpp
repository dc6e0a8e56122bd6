/*
 * Plays one game from the first draw to the end prompt. PlayGame draws the frame, starts the clock
 * and, for each pair, picks a row and hands its words to PlayPair, which repeats RunAttempt for as
 * long as the result is Wrong. The clock, the exit key and the reveal count belong to PlayGame and
 * are passed down by reference, so they run on from pair to pair. An abandoned attempt comes back
 * as false and ends the game without the end prompt.
 */
#include "game/game_flow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/beep.h"
#include "console/colours.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "game/answer_feedback.h"
#include "game/answer_field.h"
#include "game/daily_puzzle.h"
#include "game/game_clock.h"
#include "game/game_colours.h"
#include "game/game_frame.h"
#include "game/game_screen.h"

namespace knoopspel {

namespace {

constexpr int BoxRow = 7;
constexpr int BoxWidth = 37;
// 41 - (37 + 1) / 2 = 22, so the box spans columns 22 to 58.
constexpr int BoxColumn = CentredColumn(BoxWidth);
constexpr int FieldRowWidth = 29;  // the funnel's open interior on the field's row
// 41 - (29 + 1) / 2 = 26: columns 26 to 54, the blanks between the corners of the funnel's step
// line on row 17.
constexpr int FieldRowFirstColumn = CentredColumn(FieldRowWidth);
constexpr int CounterColumn = 5;
constexpr int PromptRow = 25;

enum class Attempt { Abandoned, Wrong, Right, Revealed };

struct Pair {
  std::string prefix;
  std::string common;
  std::string suffix;
  int wordColumn;
};

// Nothing is wiped first: the numbers only rise, so each covers the one before it.
void ShowPairNumber(Console& console, int pairNumber) {
  SetColours(console, CounterColours);
  WriteAt(console, CounterRow, CounterColumn, "Woord.....:");
  console.WriteNumber(pairNumber);
}

// The empty word box also wipes the words of the previous pair.
void DrawWordBox(Console& console) {
  SetColours(console, BoxColours());
  WriteAt(console, BoxRow, BoxColumn, cp437::BoxTop(BoxWidth));
  for (int row = BoxRow + 1; row <= BoxRow + 5; ++row) WriteAt(console, row, BoxColumn, cp437::BoxSide(BoxWidth));
  WriteAt(console, BoxRow + 6, BoxColumn, cp437::BoxBottom(BoxWidth));
}

// The prefix followed by the dots on row 9, the dots followed by the suffix
// on row 11, the dots of both at wordColumn.
void ShowWords(Console& console, const Pair& pair, const std::string& answerText) {
  SetColours(console, BoxColours());
  // The prefix ends just left of wordColumn. With a common part of 4 letters wordColumn is 39, and
  // a prefix of 5 starts at column 34.
  WriteAt(console, PrefixRow, pair.wordColumn - static_cast<int>(pair.prefix.size()), pair.prefix + answerText);
  WriteAt(console, SuffixRow, pair.wordColumn, answerText + pair.suffix);
}

Attempt RunAttempt(Console& console, GameClock& clock, const Pair& pair, std::string& answerText, int& exitKey) {
  // AskAnswer is not reached on this path, so the exit key is set here to match what ESC in the
  // field would give.
  if (DiscardWaitingKeys(console)) {
    exitKey = keys::Escape.Number();
    return Attempt::Abandoned;
  }
  // Blanks the whole interior, not just the answer's width, so that a longer word shown earlier
  // leaves no letters beside a shorter field.
  SetColours(console, FunnelColours());
  WriteAt(console, FieldRow, FieldRowFirstColumn, std::string(FieldRowWidth, ' '));
  const int width = static_cast<int>(answerText.size());
  AskAnswer(console, clock, answerText, FieldRow, CentredColumn(width), width, exitKey);
  if (exitKey == keys::Escape.Number()) return Attempt::Abandoned;
  // Tested before the text is compared, so F1 counts as a reveal even when the right word is in
  // the field.
  if (exitKey == keys::F1.Number()) {
    ShowReveal(console, clock, pair.common, pair.wordColumn);
    return Attempt::Revealed;
  }
  // Only a-z are folded; any other character must match exactly.
  if (UpperCase(answerText) == UpperCase(pair.common)) {
    ShowCorrect(console, clock, pair.common, pair.wordColumn);
    return Attempt::Right;
  }
  ShowWrong(console, clock);
  return Attempt::Wrong;
}

// Shows the pair and runs attempts until it is answered or revealed; false
// when the player abandons the game. Counts a reveal in `reveals`.
bool PlayPair(Console& console, GameClock& clock, const Pair& pair, int& exitKey, int& reveals) {
  std::string answerText(pair.common.size(), '.');
  DrawWordBox(console);
  ShowWords(console, pair, answerText);
  for (;;) {
    switch (RunAttempt(console, clock, pair, answerText, exitKey)) {
      case Attempt::Abandoned: return false;
      // Leaves only the switch; the loop then starts another attempt with the same answerText.
      case Attempt::Wrong: break;
      case Attempt::Right: return true;
      case Attempt::Revealed: ++reveals; return true;
    }
  }
}

// The blinking prompt waits for ESC; the clock stands still meanwhile. A
// finished daily puzzle offers its line to share while the prompt stands.
void EndPrompt(Console& console, const DailyPuzzle* daily, const std::string& shareLine) {
  console.SetColour(colour::White + colour::Blink, colour::Black);
  WriteCentred(console, PromptRow, "Druk op ESCAPE");
  if (daily != nullptr) daily->offerShareLine(shareLine);
  for (;;) {
    const Key key = console.ReadKey();
    if (key == keys::Escape) break;
    if (!key.IsNone()) Beep(console);
  }
  if (daily != nullptr) daily->offerShareLine("");
}

}  // namespace

// Draws again until the row is unused, so comboCount must exceed the number of distinct rows
// already used or the loop cannot end. With 500 rows, a random value of 0.25 gives 1 + 125 = 126.
int DrawCombination(Console& console, int comboCount, const UsedComboTable& usedCombos) {
  for (;;) {
    const int comboNumber = 1 + static_cast<int>(std::floor(comboCount * console.Random()));
    if (std::find(usedCombos.begin(), usedCombos.end(), comboNumber) == usedCombos.end()) return comboNumber;
  }
}

void PlayGame(Console& console, const WordTable& words, const DailyPuzzle* daily) {
  UsedComboTable usedCombos{};
  console.Randomize(console.Clock());
  // Asked once, so the pairs and the share line belong to the same date even if midnight passes
  // during play.
  const CalendarDate date = daily != nullptr ? daily->today() : CalendarDate{};
  const std::vector<int> dailyCombos =
      daily != nullptr ? DailyCombos(date, words.ComboCount, PairsPerGame) : std::vector<int>{};
  // Must come before StartClock, because drawing the frame clears the screen and would wipe the
  // clock.
  DrawGameFrame(console);
  GameClock clock(console);
  clock.StartClock();
  int exitKey = 0;
  int reveals = 0;
  for (int pairNumber = 1; pairNumber <= PairsPerGame; ++pairNumber) {
    const int comboNumber =
        daily != nullptr ? dailyCombos[pairNumber - 1] : DrawCombination(console, words.ComboCount, usedCombos);
    usedCombos[pairNumber - 1] = comboNumber;
    ShowPairNumber(console, pairNumber);
    const auto& row = words.cells[comboNumber];
    const int commonLength = static_cast<int>(row[CommonColumn].size());
    const Pair pair{row[PrefixColumn], row[CommonColumn], row[SuffixColumn], CentredColumn(commonLength)};
    if (!PlayPair(console, clock, pair, exitKey, reveals)) return;
  }
  EndPrompt(console, daily, daily != nullptr ? ShareLine(date, PairsPerGame, clock.TotalTime, reveals) : "");
}

}  // namespace knoopspel

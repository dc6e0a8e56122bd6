#include "game/game_flow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/cp437.h"
#include "console/keys.h"
#include "game/answer_feedback.h"
#include "game/answer_field.h"
#include "game/game_clock.h"
#include "game/game_colours.h"
#include "game/game_frame.h"
#include "game/game_screen.h"
#include "shell/beep.h"

namespace knoopspel {

namespace {

constexpr int BoxRow = 7;
constexpr int BoxColumn = 22;
constexpr int BoxWidth = 37;
constexpr int FieldRowFirstColumn = 26;
constexpr int FieldRowWidth = 29;
constexpr int CounterRow = 21;
constexpr int CounterColumn = 5;
constexpr int PromptRow = 25;
constexpr int PromptColumn = 34;
constexpr int RevealKey = -keys::F1;

const std::string EscapeKey(1, keys::Escape);

enum class Attempt { Abandoned, Wrong, Right, Revealed };

struct Pair {
  std::string prefix;
  std::string common;
  std::string suffix;
  int WordColumn;
};

void ShowPairNumber(Console& console, int PairNumber) {
  console.SetColour(14, 0);
  WriteAt(console, CounterRow, CounterColumn, "Woord.....:");
  console.WriteNumber(PairNumber);
}

// The empty word box also wipes the words of the previous pair.
void DrawWordBox(Console& console, bool MonoDisplay) {
  SetColours(console, BoxColours(MonoDisplay));
  WriteAt(console, BoxRow, BoxColumn, cp437::BoxTop(BoxWidth));
  for (int row = BoxRow + 1; row <= BoxRow + 5; ++row) WriteAt(console, row, BoxColumn, cp437::BoxSide(BoxWidth));
  WriteAt(console, BoxRow + 6, BoxColumn, cp437::BoxBottom(BoxWidth));
}

// The prefix followed by the dots on row 9, the dots followed by the suffix
// on row 11, the dots of both at WordColumn.
void ShowWords(Console& console, bool MonoDisplay, const Pair& pair, const std::string& AnswerText) {
  SetColours(console, BoxColours(MonoDisplay));
  WriteAt(console, PrefixRow, pair.WordColumn - static_cast<int>(pair.prefix.size()), pair.prefix + AnswerText);
  WriteAt(console, SuffixRow, pair.WordColumn, AnswerText + pair.suffix);
}

// Reads away the keys typed meanwhile; true when ESC was among them.
bool DiscardWaitingKeys(Console& console) {
  while (console.KeyWaiting())
    if (console.ReadKey() == EscapeKey) return true;
  return false;
}

Attempt RunAttempt(Console& console, GameClock& clock, bool MonoDisplay, const Pair& pair, std::string& AnswerText,
                   int& ExitKey) {
  if (DiscardWaitingKeys(console)) {
    ExitKey = keys::Escape;
    return Attempt::Abandoned;
  }
  SetColours(console, FunnelColours(MonoDisplay));
  WriteAt(console, FieldRow, FieldRowFirstColumn, std::string(FieldRowWidth, ' '));
  const int width = static_cast<int>(AnswerText.size());
  AskAnswer(console, clock, AnswerText, FieldRow, 41 - (width + 1) / 2, width, ExitKey);
  if (ExitKey == keys::Escape) return Attempt::Abandoned;
  if (ExitKey == RevealKey) {
    ShowReveal(console, clock, MonoDisplay, pair.common, pair.WordColumn);
    return Attempt::Revealed;
  }
  if (UpperCase(AnswerText) == UpperCase(pair.common)) {
    ShowCorrect(console, clock, MonoDisplay, pair.common, pair.WordColumn);
    return Attempt::Right;
  }
  ShowWrong(console, clock, MonoDisplay);
  return Attempt::Wrong;
}

// Shows the pair and runs attempts until it is answered or revealed; false
// when the player abandons the game.
bool PlayPair(Console& console, GameClock& clock, bool MonoDisplay, const Pair& pair, int& ExitKey) {
  std::string AnswerText(pair.common.size(), '.');
  DrawWordBox(console, MonoDisplay);
  ShowWords(console, MonoDisplay, pair, AnswerText);
  for (;;) {
    switch (RunAttempt(console, clock, MonoDisplay, pair, AnswerText, ExitKey)) {
      case Attempt::Abandoned: return false;
      case Attempt::Wrong: break;
      case Attempt::Right:
      case Attempt::Revealed: return true;
    }
  }
}

// The blinking prompt waits for ESC; the clock stands still meanwhile.
void EndPrompt(Console& console) {
  console.SetColour(31, 0);
  WriteAt(console, PromptRow, PromptColumn, "Druk op ESCAPE");
  for (;;) {
    const std::string key = console.ReadKey();
    if (key == EscapeKey) return;
    if (!key.empty()) Beep(console);
  }
}

}  // namespace

int DrawCombination(Console& console, int ComboCount, const UsedComboTable& UsedCombos) {
  for (;;) {
    const int ComboNumber = 1 + static_cast<int>(std::floor(ComboCount * console.Random()));
    if (std::find(UsedCombos.begin() + 1, UsedCombos.end(), ComboNumber) == UsedCombos.end()) return ComboNumber;
  }
}

void PlayGame(Console& console, bool MonoDisplay, const WordTable& words) {
  UsedComboTable UsedCombos{};
  console.Randomize(console.Clock());
  DrawGameFrame(console, MonoDisplay);
  GameClock clock(console);
  clock.StartClock();
  int ExitKey = 0;
  for (int PairNumber = 1; PairNumber <= PairsPerGame; ++PairNumber) {
    const int ComboNumber = DrawCombination(console, words.ComboCount, UsedCombos);
    UsedCombos[PairNumber] = ComboNumber;
    ShowPairNumber(console, PairNumber);
    const auto& row = words.cells[ComboNumber];
    const int L = static_cast<int>(row[CommonColumn].size());
    const Pair pair{row[PrefixColumn], row[CommonColumn], row[SuffixColumn], 41 - (L + 1) / 2};
    if (!PlayPair(console, clock, MonoDisplay, pair, ExitKey)) return;
  }
  EndPrompt(console);
}

}  // namespace knoopspel

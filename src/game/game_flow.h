#pragma once
// One game: ten word pairs drawn at random from the table, each answered,
// revealed with F1 or abandoned with ESC, timed by the game clock, and after
// the tenth pair the end prompt that waits for ESC.
#include <array>
#include <functional>
#include <string>

#include "console/calendar_date.h"
#include "console/console.h"
#include "words/word_table.h"

namespace knoopspel {

inline constexpr int PairsPerGame = 10;

// The rows drawn in this game: entry k - 1 holds the row of pair k; the
// entries of pairs still to come hold 0, which is no row.
using UsedComboTable = std::array<int, PairsPerGame>;

// A row of the table, 1 to comboCount, that no entry of usedCombos holds.
int DrawCombination(Console& console, int comboCount, const UsedComboTable& usedCombos);

// The puzzle of the day instead of pairs drawn by chance.
struct DailyPuzzle {
  // The date whose puzzle a game plays, asked when the game starts.
  std::function<CalendarDate()> today;
  // Told the line to share while the end prompt of a finished puzzle
  // stands, and "" when it is left.
  std::function<void(const std::string&)> offerShareLine;
};

// Plays one game and returns when the player leaves it: the pairs drawn by
// chance, or with `daily` those of its date. The screen still shows the
// game afterwards.
void PlayGame(Console& console, const WordTable& words, const DailyPuzzle* daily = nullptr);

}  // namespace knoopspel

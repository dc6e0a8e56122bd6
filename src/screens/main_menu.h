#pragma once
#include "console/console.h"
#include "words/word_table.h"

namespace knoopspel {

struct DailyPuzzle;

// The hub: "1" plays a game, "2" shows the instructions, "9" returns.
// Any other key beeps.
// With `daily`, a game is the puzzle of the day.
void MainMenu(Console& console, const WordTable& words, const DailyPuzzle* daily = nullptr);

}  // namespace knoopspel

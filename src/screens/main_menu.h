#pragma once
#include "console/console.h"
#include "words/word_table.h"

namespace knoopspel {

// The hub: "1" plays a game, "2" shows the instructions, "9" returns.
// Any other key beeps.
void MainMenu(Console& console, const WordTable& words);

}  // namespace knoopspel

#pragma once
#include "console/console.h"

namespace knoopspel {

struct DailyPuzzle;

// The whole program on a console: title screen, menu, and the cleared
// screen at the end, with every queued tone played out.
// With `daily`, every game is the puzzle of the day.
void RunProgram(Console& console, const DailyPuzzle* daily = nullptr);

}  // namespace knoopspel

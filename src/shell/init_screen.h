#pragma once
#include "console/console.h"
#include "console/mono_display.h"

namespace knoopspel {

// Prepares the screen and sets MonoDisplay: whether the display shows no
// colours. Clears to light grey on black, drops keys typed so far and seeds
// the random generator from the clock.
void InitScreen(Console& console);

}  // namespace knoopspel

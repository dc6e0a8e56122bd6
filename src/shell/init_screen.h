#pragma once
#include "console/console.h"

namespace knoopspel {

// Prepares the screen and returns `MonoDisplay`: whether the display shows
// no colours. Clears to light grey on black, drops keys typed so far and
// seeds the random generator from the clock.
bool InitScreen(Console& console);

}  // namespace knoopspel

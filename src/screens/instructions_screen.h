#pragma once
#include "console/console.h"

namespace knoopspel {

// The rules page in the menu's content area; returns when ESC is pressed,
// beeps at every other key.
void ShowInstructions(Console& console);

}  // namespace knoopspel

#pragma once
#include "console/console.h"

namespace knoopspel {

// The title screen: shade rows and the name box; returns after one key
// press (keys typed before the screen was complete are dropped).
void ShowTitle(Console& console);

}  // namespace knoopspel

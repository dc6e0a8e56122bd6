#pragma once
#include "console/console.h"

namespace knoopspel {

// The short low tone for a key that a screen does not accept: 100 Hz for two
// clock ticks. Returns at once.
void Beep(Console& console);

}  // namespace knoopspel

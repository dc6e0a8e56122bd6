#pragma once
#include "console/console.h"

namespace knoopspel {

// The whole program on a console: title screen, menu, and the cleared
// screen at the end, with every queued tone played out.
void RunProgram(Console& console);

}  // namespace knoopspel

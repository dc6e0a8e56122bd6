#pragma once
// The title screen as the program presents it: the program run on the
// virtual console until its title waits for a key.
#include "console/cell_screen.h"

namespace knoopspel::testing {

// Throws std::runtime_error should the program end without waiting there.
CellScreen ProgramTitle(bool monochrome = false);

}  // namespace knoopspel::testing

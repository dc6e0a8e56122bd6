#pragma once
#include "console/console.h"

namespace knoopspel {

// True when the display is monochrome. Set once at start from the console,
// before anything is drawn (InitScreen does it); the title screen, the game
// and its frame and feedback choose their colours by it.
extern bool MonoDisplay;

// Sets MonoDisplay from the console's answer to whether it shows colours.
void SetDisplayKind(const Console& console);

}  // namespace knoopspel

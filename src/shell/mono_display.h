#pragma once

namespace knoopspel {

// True when the display is monochrome. Set once by InitScreen, before
// anything is drawn; the title screen, the game and its frame and feedback
// choose their colours by it.
extern bool MonoDisplay;

}  // namespace knoopspel

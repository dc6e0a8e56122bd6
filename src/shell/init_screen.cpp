#include "shell/init_screen.h"

#include "screens/shade_lines.h"

namespace knoopspel {

// The console is in 80 x 25 text mode from the start, and function keys
// only ever arrive as extended keys, never as text.
bool InitScreen(Console& console) {
  console.SetColour(0, 0);
  console.ClearScreen();
  DiscardWaitingKeys(console);
  const bool MonoDisplay = console.IsMonochrome();
  console.SetColour(7, 0);
  console.ClearScreen();
  console.Randomize(console.Clock());
  return MonoDisplay;
}

}  // namespace knoopspel

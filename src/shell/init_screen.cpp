#include "shell/init_screen.h"

#include "console/colours.h"

namespace knoopspel {

// The console is in 80 x 25 text mode from the start, and function keys
// only ever arrive as extended keys, never as text.
void InitScreen(Console& console) {
  console.SetColour(colour::Black, colour::Black);
  console.ClearScreen();
  DiscardWaitingKeys(console);
  SetDisplayKind(console);
  console.SetColour(colour::LightGrey, colour::Black);
  console.ClearScreen();
  console.Randomize(console.Clock());
}

}  // namespace knoopspel

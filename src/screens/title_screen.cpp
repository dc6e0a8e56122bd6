#include "screens/title_screen.h"

#include <string>

#include "console/colours.h"
#include "console/cp437.h"
#include "console/mono_display.h"
#include "screens/shade_lines.h"

namespace knoopspel {

namespace {

// One 51-character line of the box: the frame around 49 inner cells with
// `text` after `indent` blanks.
std::string BoxLine(int indent, const std::string& text) {
  std::string inner = std::string(indent, ' ') + text;
  inner.resize(49, ' ');
  return cp437::DoubleVertical + inner + cp437::DoubleVertical;
}

}  // namespace

void ShowTitle(Console& console) {
  DrawTopShadeRows(console);

  if (MonoDisplay)
    console.SetColour(colour::Black, colour::LightGrey);
  else
    console.SetColour(colour::White, colour::Red);
  const std::string box[] = {
      cp437::BoxTop(51),  // row 8
      cp437::BoxSide(51),
      BoxLine(20, "KNOOP-SPEL"),
      cp437::BoxSide(51),
      BoxLine(21, "Versie 1"),
      BoxLine(18, "Een taalpuzzel"),
      cp437::BoxSide(51),
      BoxLine(10, "Druk op een willekeurige toets"),
      cp437::BoxSide(51),
      cp437::BoxBottom(51),
  };
  int row = 8;
  for (const std::string& line : box) WriteAt(console, row++, 15, line);

  DrawBottomShadeRows(console);
  console.SetColour(colour::LightGrey, colour::Black);

  DiscardWaitingKeys(console);
  while (console.ReadKey().empty()) {
  }
}

}  // namespace knoopspel

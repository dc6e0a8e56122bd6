#include "screens/title_screen.h"

#include <string>

#include "console/cp437.h"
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

std::string BoxEdge(char left, char right) { return left + std::string(49, cp437::DoubleHorizontal) + right; }

}  // namespace

void ShowTitle(Console& console, bool MonoDisplay) {
  DrawTopShadeRows(console);

  if (MonoDisplay)
    console.SetColour(0, 7);
  else
    console.SetColour(15, 4);
  const std::string box[] = {
      BoxEdge(cp437::DoubleTopLeft, cp437::DoubleTopRight),
      BoxLine(0, ""),
      BoxLine(20, "KNOOP-SPEL"),
      BoxLine(0, ""),
      BoxLine(21, "Versie 1"),
      BoxLine(18, "Een taalpuzzel"),
      BoxLine(0, ""),
      BoxLine(10, "Druk op een willekeurige toets"),
      BoxLine(0, ""),
      BoxEdge(cp437::DoubleBottomLeft, cp437::DoubleBottomRight),
  };
  int row = 8;
  for (const std::string& line : box) {
    console.PositionCursor(row++, 15, false);
    console.WriteText(line);
  }

  DrawBottomShadeRows(console);
  console.SetColour(7, 0);

  DiscardWaitingKeys(console);
  while (console.ReadKey().empty()) {
  }
}

}  // namespace knoopspel

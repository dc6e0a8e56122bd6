#include "screens/title_screen.h"

#include <string>

#include "console/colours.h"
#include "console/cp437.h"
#include "game/game_colours.h"
#include "game/game_screen.h"
#include "screens/shade_lines.h"

namespace knoopspel {

namespace {

constexpr int BoxWidth = 51;

// One line of the box: the frame around the inner cells, with `text` placed
// where it stands centred on the screen.
std::string BoxLine(const std::string& text) {
  const int innerColumn = CentredColumn(BoxWidth) + 1;
  std::string inner = std::string(CentredColumn(static_cast<int>(text.size())) - innerColumn, ' ') + text;
  inner.resize(BoxWidth - 2, ' ');
  return cp437::DoubleVertical + inner + cp437::DoubleVertical;
}

}  // namespace

void ShowTitle(Console& console) {
  DrawTopShadeRows(console);

  SetColours(console, BoxColours());  // as the game's word box
  const std::string box[] = {
      cp437::BoxTop(BoxWidth),  // row 8
      cp437::BoxSide(BoxWidth),
      BoxLine("KNOOP-SPEL"),
      cp437::BoxSide(BoxWidth),
      BoxLine("Versie 1"),
      BoxLine("Een taalpuzzel"),
      cp437::BoxSide(BoxWidth),
      BoxLine("Druk op een willekeurige toets"),
      cp437::BoxSide(BoxWidth),
      cp437::BoxBottom(BoxWidth),
  };
  int row = 8;
  for (const std::string& line : box) WriteCentred(console, row++, line);

  DrawBottomShadeRows(console);
  console.SetColour(colour::LightGrey, colour::Black);

  DiscardWaitingKeys(console);
  while (console.ReadKey().IsNone()) {
  }
}

}  // namespace knoopspel

#pragma once
// A picture of the 80 x 25 text screen as SVG: cell backgrounds, text in a
// monospace font, the double-line box glyphs and the shades drawn as
// shapes so that they join from cell to cell, blinking cells and the
// visible cursor blinking as on the PC.
#include <string>

#include "console/cell_screen.h"

namespace knoopspel::screenshots {

std::string ScreenToSvg(const CellScreen& screen);

}  // namespace knoopspel::screenshots

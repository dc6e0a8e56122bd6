/*
 * Builds two complementary patterns and writes them as three coloured rows above and three below
 * the middle of the screen. In each group the middle row is shifted by one column, so the marks
 * alternate like a chequerboard.
 */
#include "screens/shade_lines.h"

#include "console/colours.h"
#include "console/cp437.h"

namespace knoopspel {

namespace {

std::string ShadeLine(bool onOddColumns) {
  std::string line;
  // With onOddColumns true, columns 1, 3 and so on to 79 get a mark, 40 in all; with false the
  // other 39 do.
  for (int column = 1; column <= 79; ++column) line += (column % 2 == 1) == onOddColumns ? cp437::DarkShade : ' ';
  return line;
}

// The colour stays set afterwards, so callers choose their own before writing on.
void WriteShadeRow(Console& console, int row, int foreground, const std::string& line) {
  console.SetColour(foreground, colour::Black);
  WriteAt(console, row, 1, line);
}

}  // namespace

std::string OddColumnShadeLine() { return ShadeLine(true); }
std::string EvenColumnShadeLine() { return ShadeLine(false); }

void DrawTopShadeRows(Console& console) {
  WriteShadeRow(console, 2, colour::LightGreen, OddColumnShadeLine());
  WriteShadeRow(console, 3, colour::LightCyan, EvenColumnShadeLine());
  WriteShadeRow(console, 4, colour::LightRed, OddColumnShadeLine());
}

void DrawBottomShadeRows(Console& console) {
  WriteShadeRow(console, 21, colour::LightMagenta, OddColumnShadeLine());
  WriteShadeRow(console, 22, colour::Yellow, EvenColumnShadeLine());
  WriteShadeRow(console, 23, colour::White, OddColumnShadeLine());
}

}  // namespace knoopspel

#include "screens/shade_lines.h"

#include "console/cp437.h"

namespace knoopspel {

namespace {

std::string ShadeLine(bool onOddColumns) {
  std::string line;
  for (int column = 1; column <= 79; ++column) line += (column % 2 == 1) == onOddColumns ? cp437::DarkShade : ' ';
  return line;
}

void WriteShadeRow(Console& console, int row, int colour, const std::string& line) {
  console.SetColour(colour, 0);
  WriteAt(console, row, 1, line);
}

}  // namespace

std::string OddColumnShadeLine() { return ShadeLine(true); }
std::string EvenColumnShadeLine() { return ShadeLine(false); }

void DrawTopShadeRows(Console& console) {
  WriteShadeRow(console, 2, 10, OddColumnShadeLine());
  WriteShadeRow(console, 3, 11, EvenColumnShadeLine());
  WriteShadeRow(console, 4, 12, OddColumnShadeLine());
}

void DrawBottomShadeRows(Console& console) {
  WriteShadeRow(console, 21, 13, OddColumnShadeLine());
  WriteShadeRow(console, 22, 14, EvenColumnShadeLine());
  WriteShadeRow(console, 23, 15, OddColumnShadeLine());
}

}  // namespace knoopspel

/*
 * Checks two steps from PC text colours to what a terminal is told: AnsiColour renumbers a colour,
 * and MapColour picks a style for the number of colours the terminal supports. The rows of one
 * table go through MapColour, and a failing row names its colours and its support level.
 */
#include "terminal/colour_map.h"

#include <gtest/gtest.h>

namespace knoopspel {
namespace {

TEST(ColourMap, PcOrderToAnsiOrder) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits
  // change places and the others stay: 1 becomes 4, 3 becomes 6, 9 becomes 12.
  const int ansiOf[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansiOf[pc]) << "PC colour " << pc;
}

struct Case {
  int foreground, background;
  ColourSupport support;
  // In order: foreground, background, bold, blink, reverse, and a last flag that is set here for 0
  // on 0 in monochrome.
  TerminalStyle expected;
};

TEST(ColourMap, Table) {
  using S = ColourSupport;
  // A foreground of 16 or more is the colour 16 lower, blinking: 31 is 15 with blink, and on 8
  // colours 7 with bold and blink.
  const Case cases[] = {
      // 16 colours: bright foregrounds are real colours.
      {15, 4, S::Sixteen, {15, 1, false, false, false, false}},
      {14, 0, S::Sixteen, {11, 0, false, false, false, false}},
      {9, 0, S::Sixteen, {12, 0, false, false, false, false}},
      {1, 0, S::Sixteen, {4, 0, false, false, false, false}},
      {0, 0, S::Sixteen, {0, 0, false, false, false, false}},
      {31, 0, S::Sixteen, {15, 0, false, true, false, false}},
      {6, 3, S::Sixteen, {3, 6, false, false, false, false}},
      {16, 7, S::Sixteen, {0, 7, false, true, false, false}},  // black blinking on light grey
      // 8 colours: bright becomes bold.
      {15, 4, S::Eight, {7, 1, true, false, false, false}},
      {14, 0, S::Eight, {3, 0, true, false, false, false}},
      {8, 0, S::Eight, {0, 0, true, false, false, false}},
      {7, 0, S::Eight, {7, 0, false, false, false, false}},
      {31, 0, S::Eight, {7, 0, true, true, false, false}},
      {16, 7, S::Eight, {0, 7, false, true, false, false}},
      // Monochrome: light grey background is reverse video, no colours at all.
      {0, 7, S::Monochrome, {-1, -1, false, false, true, false}},
      {15, 0, S::Monochrome, {-1, -1, true, false, false, false}},
      {7, 0, S::Monochrome, {-1, -1, false, false, false, false}},
      {31, 0, S::Monochrome, {-1, -1, true, true, false, false}},
      {0, 0, S::Monochrome, {-1, -1, false, false, false, true}},
      {10, 0, S::Monochrome, {-1, -1, true, false, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapColour(c.foreground, c.background, c.support), c.expected)
        << c.foreground << " on " << c.background << " support " << static_cast<int>(c.support);
}

}  // namespace
}  // namespace knoopspel

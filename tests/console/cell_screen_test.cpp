/*
 * Checks the text screen's cell grid: writing fills cells in the current colours and moves the
 * cursor, which wraps, scrolls or stays depending on the room left. Rows count from 1 to 25 and
 * columns from 1 to 80. The screen tests each start from a fresh screen, so their order does not
 * matter. The last test covers the number format, which needs no screen.
 */
#include "console/cell_screen.h"

#include <gtest/gtest.h>

namespace knoopspel {
namespace {

TEST(CellScreen, WriteMovesTheCursorAndUsesTheCurrentColours) {
  CellScreen screen;
  screen.SetColour(14, 1);
  screen.PositionCursor(3, 10, false);
  screen.Write("AB");
  EXPECT_EQ(screen.At(3, 10), (Cell{'A', 14, 1}));
  EXPECT_EQ(screen.At(3, 11), (Cell{'B', 14, 1}));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_FALSE(screen.CursorVisible());
}

// Columns 78 to 80 hold three characters, so the four of "ABCD" move to row 6 whole instead of
// being split.
TEST(CellScreen, ATextThatDoesNotFitStartsOnTheNextRow) {
  CellScreen screen;
  screen.PositionCursor(5, 78, false);
  screen.Write("ABCD");
  EXPECT_EQ(screen.At(5, 78).glyph, ' ');
  EXPECT_EQ(screen.RowText(6).substr(0, 4), "ABCD");
}

TEST(CellScreen, ATextFillingTheRowExactlyStaysOnIt) {
  CellScreen screen;
  screen.PositionCursor(24, 1, false);
  screen.Write(std::string(79, 'x'));
  // The 79 x's end in column 79, so this takes column 80. The cursor must then wait on row 24
  // rather than wrap at once.
  screen.Write("y");
  EXPECT_EQ(screen.At(24, 80).glyph, 'y');
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.At(25, 1).glyph, ' ');
}

TEST(CellScreen, ATextLongerThanARowWrapsAtColumn80) {
  CellScreen screen;
  screen.PositionCursor(1, 1, false);
  screen.Write(std::string(85, 'z'));
  EXPECT_EQ(screen.At(1, 80).glyph, 'z');
  // 80 of the 85 characters fill row 1; the space after five z's shows that no sixth was written.
  EXPECT_EQ(screen.RowText(2).substr(0, 6), "zzzzz ");
}

TEST(CellScreen, EndLineAndClear) {
  CellScreen screen;
  screen.SetColour(0, 7);
  screen.PositionCursor(10, 40, true);
  screen.EndLine();
  EXPECT_EQ(screen.CursorRow(), 11);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.Clear();
  // Clearing fills with the colours set last, here 0 on 7, not with the starting ones.
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0, 7}));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(CellScreen, EndLineOnTheLastRowScrolls) {
  CellScreen screen;
  screen.PositionCursor(25, 1, false);
  screen.Write("last");
  screen.EndLine();
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "last");
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(CellScreen, RefusesPositionsAndColoursOutsideItsRange) {
  CellScreen screen;
  EXPECT_THROW(screen.PositionCursor(26, 1, false), std::out_of_range);
  EXPECT_THROW(screen.PositionCursor(1, 81, false), std::out_of_range);
  EXPECT_THROW(screen.SetColour(32, 0), std::out_of_range);
  EXPECT_THROW(screen.SetColour(7, 8), std::out_of_range);
}

TEST(CellScreen, VersionChangesWithEveryVisibleChange) {
  CellScreen screen;
  auto before = screen.Version();
  screen.SetColour(1, 1);
  EXPECT_EQ(screen.Version(), before) << "a colour alone changes no cell";
  screen.Write("a");
  // Only a difference counts; the test does not fix how far the version moves.
  EXPECT_NE(screen.Version(), before);
}

// A minus sign takes one of the five columns: -9999 just fits, while -10000 needs six and is
// written in full behind the percent sign, wider than the field.
TEST(FormatNumber, FiveColumnsRightAlignedOrAPercentSign) {
  const std::pair<long long, const char*> cases[] = {
      {0, "    0"},     {7, "    7"},        {10, "   10"},       {-5, "   -5"},    {99999, "99999"},
      {-9999, "-9999"}, {100000, "%100000"}, {-10000, "%-10000"}, {36001, "36001"},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(FormatNumber(value), expected) << value;
}

}  // namespace
}  // namespace knoopspel

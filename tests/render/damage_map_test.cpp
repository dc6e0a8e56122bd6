#include "render/damage_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/colours.h"
#include "render/text_mode_image.h"
#include "support/random_edits.h"

namespace knoopspel {
namespace {

int Marked(const DamageMap& damage) {
  int marked = 0;
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column) marked += damage.Changed(row, column);
  return marked;
}

// The spans and the row mask say what the cells say.
void ExpectSpansAndRowsFollowTheCells(const DamageMap& damage) {
  std::uint32_t rows = 0;
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    ColumnSpan span;
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      if (!damage.Changed(row, column)) continue;
      if (span.first == 0) span.first = column;
      span.last = column;
    }
    ASSERT_EQ(damage.ChangedColumns(row), span) << "row " << row;
    if (span.first != 0) rows |= std::uint32_t{1} << (row - 1);
  }
  EXPECT_EQ(damage.ChangedRows(), rows);
  EXPECT_EQ(damage.AnyChanged(), rows != 0);
}

// A front end that starts black and draws only the marked cells, through
// random edits and blink phases, holds the whole picture of the screen at
// every step; redrawing the shown cells in a new phase (Update(Shown())) too.
TEST(DamageMap, DrawingOnlyTheMarkedCellsKeepsTheWholePicture) {
  for (bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    testing::RandomEdits edits(monochrome ? 7 : 13);
    std::mt19937 phases(3);
    std::vector<std::uint32_t> kept(ImagePixels, TextModePalette[0]), whole(ImagePixels);
    DamageMap damage;
    damage.Assume(CellScreen{}, BlinkPhase{});
    CellScreen screen;
    for (int step = 0; step < 400; ++step) {
      for (int edit = std::uniform_int_distribution<int>(0, 3)(phases); edit > 0; --edit)
        testing::Apply(edits.Next(screen), screen);
      const int phaseBits = std::uniform_int_distribution<int>(0, 3)(phases);
      const BlinkPhase phase{(phaseBits & 1) != 0, (phaseBits & 2) != 0};
      const bool blinkOnly = step % 5 == 4;
      damage.Update(blinkOnly ? damage.Shown() : screen, phase);
      const CellScreen& shown = damage.Shown();
      for (int row = 1; row <= CellScreen::Rows; ++row)
        for (int column = 1; column <= CellScreen::Columns; ++column)
          if (damage.Changed(row, column)) RenderCell(shown, row, column, monochrome, phase, kept.data());
      RenderScreen(shown, monochrome, phase, whole.data());
      ASSERT_EQ(kept, whole) << "step " << step;
      ExpectSpansAndRowsFollowTheCells(damage);
      if (blinkOnly) screen = shown;
    }
  }
}

TEST(DamageMap, ForgottenEverythingIsMarked) {
  DamageMap damage;
  damage.Update(CellScreen{}, BlinkPhase{});
  EXPECT_EQ(Marked(damage), 2000) << "nothing known at first";
  damage.Update(CellScreen{}, BlinkPhase{});
  EXPECT_EQ(Marked(damage), 0);
  damage.Forget();
  damage.Update(CellScreen{}, BlinkPhase{});
  EXPECT_EQ(Marked(damage), 2000);
  EXPECT_EQ(damage.ChangedRows(), (std::uint32_t{1} << 25) - 1);
}

// The program's first screens are black on black, then light grey on black:
// on a display that starts black neither is anything to draw.
TEST(DamageMap, BlankScreensOverABlackDisplayMarkNothing) {
  DamageMap damage;
  damage.Assume(CellScreen{}, BlinkPhase{});
  for (int foreground : {colour::Black, colour::LightGrey, colour::Yellow + colour::Blink}) {
    CellScreen screen;
    screen.SetColour(foreground, colour::Black);
    screen.Clear();
    damage.Update(screen, BlinkPhase{});
    EXPECT_FALSE(damage.AnyChanged()) << "foreground " << foreground;
  }
  CellScreen blue;
  blue.SetColour(colour::LightGrey, colour::Blue);
  blue.Clear();
  damage.Update(blue, BlinkPhase{});
  EXPECT_EQ(Marked(damage), 2000) << "a new background shows";
}

// The rows a reader of the text looks at again: where a cell changed, seen
// or not; a blink or the cursor moving changes no cell.
TEST(DamageMap, RowsWithNewCellsAreTheRowsWhereACellChanged) {
  CellScreen screen;
  screen.PositionCursor(17, 36, true);
  DamageMap damage;
  damage.Update(screen, BlinkPhase{});
  EXPECT_EQ(damage.RowsWithNewCells(), (std::uint32_t{1} << 25) - 1) << "nothing known at first";
  damage.Update(damage.Shown(), BlinkPhase{true, false});
  EXPECT_EQ(damage.RowsWithNewCells(), 0u) << "a blink";
  EXPECT_TRUE(damage.Changed(17, 36));
  screen.PositionCursor(17, 37, true);
  damage.Update(screen, BlinkPhase{});
  EXPECT_EQ(damage.RowsWithNewCells(), 0u) << "the cursor moved";
  screen.SetColour(colour::Yellow, colour::Black);
  screen.PositionCursor(3, 1, false);
  screen.Write(" ");
  screen.PositionCursor(20, 5, false);
  screen.Write("A");
  damage.Update(screen, BlinkPhase{});
  EXPECT_EQ(damage.RowsWithNewCells(), (std::uint32_t{1} << 2) | (std::uint32_t{1} << 19));
  EXPECT_FALSE(damage.Changed(3, 1)) << "a blank in another foreground does not show";
}

// A terminal blinks and draws its cursor by itself: only the cells count.
TEST(DamageMap, OnASelfBlinkingDisplayTheCursorAndTheBlinkMarkNothing) {
  CellScreen screen;
  screen.SetColour(colour::White + colour::Blink, colour::Blue);
  screen.PositionCursor(25, 34, false);
  screen.Write("Druk op ESCAPE");
  DamageMap damage;
  damage.Update(screen, SelfBlinkingDisplay);
  screen.PositionCursor(17, 36, true);
  damage.Update(screen, SelfBlinkingDisplay);
  EXPECT_FALSE(damage.AnyChanged());
  screen.PositionCursor(25, 34, true);
  screen.SetColour(colour::White, colour::Blue);
  screen.Write("D");
  damage.Update(screen, SelfBlinkingDisplay);
  EXPECT_EQ(Marked(damage), 1) << "the blink switched off";
  EXPECT_TRUE(damage.Changed(25, 34));
  EXPECT_EQ(damage.ChangedRows(), std::uint32_t{1} << 24);
}

}  // namespace
}  // namespace knoopspel

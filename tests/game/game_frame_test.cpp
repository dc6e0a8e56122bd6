/*
 * Draws the empty game frame over a screen with old contents and compares the result, cell by
 * cell, with a picture written out as text. Text and colours are checked separately, on a colour
 * and on a monochrome display. The picture covers rows 2 to 23; the tests check the blank rows 1
 * and 25 and the coloured strip in row 24 on their own.
 */
#include "game/game_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mono_display.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

// The frame glyphs take several bytes in UTF-8, so the string constructor that repeats a single
// char cannot be used for them.
std::string Times(const std::string& glyph, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += glyph;
  return text;
}
std::string Blanks(int count) { return std::string(count, ' '); }

struct FrameRow {
  int row;
  int first;  // first column of the content
  std::string content;
};

// The picture as it should stand on the screen.
const std::vector<FrameRow>& Picture() {
  // Each row is centred on column 40, and every step of the funnel moves both walls in by four
  // columns: row 6 spans 1 to 79, row 8 spans 5 to 75.
  static const std::vector<FrameRow> rows = {
      {2, 1, "╔" + Times("═", 77) + "╗"},  // the title bar
      {3, 1, "║   KNOOPSPEL" + Blanks(38) + "Raad het middelste woord   ║"},
      {4, 1, "╚" + Times("═", 77) + "╝"},
      {5, 1, "╔" + Times("═", 77) + "╗"},  // the funnel
      {6, 1, "║" + Blanks(77) + "║"},
      {7, 1, "╚═══╗" + Blanks(69) + "╔═══╝"},
      {8, 5, "║" + Blanks(69) + "║"},
      {9, 5, "╚═══╗" + Blanks(61) + "╔═══╝"},
      {10, 9, "║" + Blanks(61) + "║"},
      {11, 9, "╚═══╗" + Blanks(53) + "╔═══╝"},
      {12, 13, "║" + Blanks(53) + "║"},
      {13, 13, "╚═══╗" + Blanks(45) + "╔═══╝"},
      {14, 17, "║" + Blanks(45) + "║"},
      {15, 17, "╚═══╗" + Blanks(37) + "╔═══╝"},
      {16, 21, "║" + Blanks(37) + "║"},
      {17, 21, "╚═══╗" + Blanks(29) + "╔═══╝"},
      {18, 25, "║" + Blanks(29) + "║"},
      {19, 25, "╚═══╗" + Blanks(21) + "╔═══╝"},
      {20, 29, "║" + Times("▒", 21) + "║"},
      {21, 29, "╚═══╗" + Blanks(13) + "╔═══╝"},
      {22, 33, "║" + Blanks(13) + "║"},
      {23, 33, "╚" + Times("═", 13) + "╝"},
  };
  return rows;
}

// Converts to code page 437 first, where each glyph is one byte, so the size is the number of
// cells. In UTF-8 a frame glyph counts for three.
int Width(const FrameRow& r) { return static_cast<int>(testing::Cp437(r.content).size()); }

class GameFrameTest : public ::testing::TestWithParam<bool> {
 protected:
  bool Mono() const { return GetParam(); }
  // Leaves coloured blanks and a text behind before drawing, so anything the frame fails to
  // overwrite shows up in the comparisons. SetDisplayKind comes before the drawing, as in
  // GamePlayer::Play.
  void Draw() {
    console_.SetColour(14, 5);
    console_.ClearScreen();  // whatever was there before
    console_.WriteText("old");
    SetDisplayKind(console_);
    DrawGameFrame(console_);
  }
  VirtualConsole console_{10 * 3600.0, GetParam()};
};

TEST_P(GameFrameTest, DrawsThePictureRowByRow) {
  Draw();
  const CellScreen& screen = console_.Screen();
  EXPECT_EQ(RowUtf8(screen, 1), Blanks(80));
  EXPECT_EQ(RowUtf8(screen, 25), Blanks(80));
  EXPECT_EQ(RowUtf8(screen, 24), Times("▒", 79) + " ");
  for (const FrameRow& r : Picture()) {
    // Row 8 starts at column 5 and is 71 cells wide, so it ends at 5 + 71 - 1 = 75 and leaves five
    // blanks up to column 80.
    const int last = r.first + Width(r) - 1;
    EXPECT_EQ(RowUtf8(screen, r.row, r.first, last), r.content) << "row " << r.row;
    // Outside the strings the screen is blank on black.
    if (r.first > 1) {
      EXPECT_EQ(RowUtf8(screen, r.row, 1, r.first - 1), Blanks(r.first - 1)) << "row " << r.row;
      EXPECT_TRUE(RowHasColours(screen, r.row, 1, r.first - 1, 7, 0)) << "row " << r.row;
    }
    EXPECT_EQ(RowUtf8(screen, r.row, last + 1, 80), Blanks(80 - last)) << "row " << r.row;
    EXPECT_TRUE(RowHasColours(screen, r.row, last + 1, 80, 7, 0)) << "row " << r.row;
  }
}

TEST_P(GameFrameTest, BannerIsBlackOnLightGreyAndTheFunnelWhiteOnItsBackground) {
  Draw();
  const CellScreen& screen = console_.Screen();
  const int funnelBackground = Mono() ? 0 : 1;
  for (const FrameRow& r : Picture()) {
    const int last = r.first + Width(r) - 1;
    // Rows 2 to 4 are the title bar. The check covers the blanks between the walls too, so the
    // whole inside must have the background.
    if (r.row <= 4)
      EXPECT_TRUE(RowHasColours(screen, r.row, r.first, last, 0, 7)) << "row " << r.row;
    else
      EXPECT_TRUE(RowHasColours(screen, r.row, r.first, last, 15, funnelBackground)) << "row " << r.row;
  }
  EXPECT_TRUE(RowHasColours(screen, 1, 1, 80, 7, 0));
  EXPECT_TRUE(RowHasColours(screen, 25, 1, 80, 7, 0));
}

TEST_P(GameFrameTest, StripCyclesItsColours) {
  Draw();
  // The colour display leaves out 8 and repeats after 14 columns; the monochrome one leaves out 1,
  // 8 and 9 and repeats after 12.
  const std::vector<int> cycle = Mono() ? std::vector{2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15}
                                        : std::vector{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
  for (int column = 1; column <= 79; ++column) {
    const Cell& cell = console_.Screen().At(24, column);
    EXPECT_EQ(cell.foreground, cycle[(column - 1) % cycle.size()]) << "column " << column;
    EXPECT_EQ(cell.background, 0) << "column " << column;
  }
  // Both cycles end on the same colour: 78 % 14 = 8 and 78 % 12 = 6 each select 10.
  EXPECT_EQ(console_.Screen().At(24, 79).foreground, 10);
  EXPECT_EQ(console_.Screen().At(24, 80), (Cell{' ', 7, 0}));
}

TEST_P(GameFrameTest, LeavesTheCursorHiddenAndTheLastStripColourInEffect) {
  Draw();
  EXPECT_FALSE(console_.Screen().CursorVisible());
  // The colour of the strip's last cell, in column 79, is still set when drawing ends.
  EXPECT_EQ(console_.Screen().Foreground(), 10);
  EXPECT_EQ(console_.Screen().Background(), 0);
  EXPECT_TRUE(console_.Tones().empty());
}

TEST_P(GameFrameTest, EveryGameGetsTheSameFrame) {
  Draw();
  // A copy, not a reference, because the console's own screen changes below.
  const CellScreen first = console_.Screen();
  console_.SetColour(3, 2);
  console_.PositionCursor(20, 30, false);
  console_.WriteText("scribble");
  SetDisplayKind(console_);
  DrawGameFrame(console_);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(console_.Screen().At(row, column), first.At(row, column)) << row << "," << column;
}

INSTANTIATE_TEST_SUITE_P(Displays, GameFrameTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Monochrome" : "Colour"; });

}  // namespace
}  // namespace knoopspel

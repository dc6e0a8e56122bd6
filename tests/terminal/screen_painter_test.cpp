#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/cell_screen.h"
#include "terminal/xterm_capabilities.h"

namespace knoopspel {
namespace {

using testing::Xterm;

// The terminal is as large as the screen and the offsets are 0, so the screen's row 17, column 36
// is also the terminal's: ESC[17;36H.
std::string Paint(ScreenPainter& painter, const CellScreen& screen) { return painter.Paint(screen, 0, 0, 25, 80); }

// The answer field's picture: a clock on row 21, the field on row 17 with
// the cursor in it.
CellScreen GameScreen() {
  CellScreen screen;
  screen.SetColour(14, 0);
  screen.PositionCursor(21, 71, false);
  screen.WriteNumber(12);
  screen.SetColour(15, 1);
  screen.PositionCursor(17, 36, false);
  screen.Write(".....");
  // Writing the dots moved the cursor on; this puts it back on the first dot and makes it visible.
  screen.PositionCursor(17, 36, true);
  return screen;
}

TEST(ScreenPainter, AnUnchangedScreenCostsNothing) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  const CellScreen screen = GameScreen();
  EXPECT_FALSE(Paint(painter, screen).empty());
  EXPECT_EQ(Paint(painter, screen), "");
}

TEST(ScreenPainter, AClockStepIsAFewBytesWithNoResetAtTheEnd) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  CellScreen screen = GameScreen();
  Paint(painter, screen);
  std::size_t largest = 0;
  // GameScreen already shows 12, so 13 is the first value that changes a cell.
  for (int time = 13; time < 30; ++time) {
    screen.SetColour(14, 0);
    screen.PositionCursor(21, 71, false);
    screen.WriteNumber(time);
    screen.PositionCursor(17, 36, true);
    const std::string bytes = Paint(painter, screen);
    largest = std::max(largest, bytes.size());
    EXPECT_EQ(bytes.find("\x1b(B\x1b[m"), std::string::npos) << "no reset needed";
    EXPECT_TRUE(bytes.ends_with("\x1b[17;36H")) << "the cursor back in the field";
  }
  // The move to the clock and the move back take 8 bytes each, which leaves 9 for the digits and
  // any change of colour.
  EXPECT_LE(largest, 25u);
}

TEST(ScreenPainter, AnEchoedKeyIsAFewBytes) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  CellScreen screen = GameScreen();
  Paint(painter, screen);
  // A clock step first, so that the pen is the clock's.
  screen.SetColour(14, 0);
  screen.PositionCursor(21, 71, false);
  screen.WriteNumber(13);
  screen.PositionCursor(17, 36, true);
  Paint(painter, screen);
  screen.SetColour(15, 1);
  screen.PositionCursor(17, 36, false);
  screen.Write("A");
  screen.PositionCursor(17, 37, true);
  const std::string echo = Paint(painter, screen);
  // A foreground and a background take 5 bytes each and the letter 1, together 11. The 8 bytes of
  // a move would not fit: the cursor already stands in the field, and writing the letter takes it
  // to column 37.
  EXPECT_LE(echo.size(), 12u) << echo;
  EXPECT_NE(echo.find('A'), std::string::npos);
}

// The program clears in black, then in light grey, then writes the title:
// a blank's foreground does not show, so only the title's cells go out.
TEST(ScreenPainter, BlanksInAnotherForegroundAreNotWrittenAgain) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  CellScreen screen;
  screen.SetColour(0, 0);
  screen.Clear();
  Paint(painter, screen);
  for (int foreground : {7, 14, 15 + 16}) {
    screen.SetColour(foreground, 0);
    screen.Clear();
    EXPECT_EQ(Paint(painter, screen), "") << "foreground " << foreground;
  }
  screen.SetColour(7, 1);
  screen.Clear();
  // 2000 is 25 x 80, at least a byte for each cell.
  EXPECT_GE(Paint(painter, screen).size(), 2000u) << "a new background shows";
}

// A shade line: every other cell a glyph. Writing the blank between two of
// them costs a byte; moving past it, six.
TEST(ScreenPainter, AShortRunOfUnchangedCellsIsWrittenRatherThanMovedPast) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  CellScreen screen;
  Paint(painter, screen);
  screen.SetColour(10, 0);
  screen.PositionCursor(2, 1, false);
  // Forty pairs fill the 80 columns of row 2.
  for (int i = 0; i < 40; ++i) screen.Write("\xB2 ");
  const std::string line = Paint(painter, screen);
  // The search starts at 1 to skip the move that opens the string at 0.
  EXPECT_EQ(line.find("\x1b[2;", 1), std::string::npos) << "one move for the row: " << line;
  // A shade glyph is 3 bytes in UTF-8 and the blank 1, so 4 a pair; the other 20 are for the move
  // and the colours.
  EXPECT_LE(line.size(), 40u * 4 + 20);
  // Far apart, the cells are moved to.
  screen.PositionCursor(5, 1, false);
  screen.Write("A");
  screen.PositionCursor(5, 70, false);
  screen.Write("B");
  // The pen still has the shade line's colours, so none are sent, and a hidden cursor needs no
  // move at the end.
  EXPECT_EQ(Paint(painter, screen), "\x1b[5;1HA\x1b[5;70HB");
}

// The capabilities have a sequence to start blinking but none to stop it alone. The full reset
// also drops both colours, so they must follow it, before the glyph.
TEST(ScreenPainter, SwitchingAnAttributeOffResetsAndSetsTheColoursAgain) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  CellScreen screen;
  screen.SetColour(15 + 16, 0);  // blinking white
  screen.PositionCursor(25, 1, false);
  screen.Write("A");
  Paint(painter, screen);
  screen.SetColour(15, 0);
  screen.PositionCursor(25, 1, false);
  screen.Write("A");
  EXPECT_EQ(Paint(painter, screen), "\x1b[25;1H\x1b(B\x1b[m\x1b[97m\x1b[40mA");
}

TEST(ScreenPainter, OnATerminalThatClearsInItsOwnColoursEveryCellIsWritten) {
  TerminalCapabilities caps = Xterm();
  caps.eraseUsesBackground = false;
  ScreenPainter painter(caps, ColourSupport::Eight, false);
  const std::string bytes = Paint(painter, CellScreen{});
  // A clear would not give the blanks their background here, so they go out as spaces; the limit
  // lets one of the 2000 cells do without.
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), ' '), 25 * 80 - 1);
}

// Without colours a cleared terminal is blank whatever it clears in, so a
// blank screen costs no cells at all.
TEST(ScreenPainter, OnAMonochromeTerminalTheClearedScreenNeedsNoBlanksWritten) {
  TerminalCapabilities caps = Xterm();
  caps.eraseUsesBackground = false;
  ScreenPainter painter(caps, ColourSupport::Monochrome, false);
  const std::string bytes = Paint(painter, CellScreen{});
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 0) << bytes;
}

// A reversed blank shows its foreground, so on a monochrome terminal a
// bright one (bold) after a normal one needs the pen changed.
TEST(ScreenPainter, AReversedBlankInBoldIsNotTheReversedBlankBeforeIt) {
  ScreenPainter painter(Xterm(), ColourSupport::Monochrome, true);
  CellScreen screen;
  screen.PositionCursor(5, 10, false);
  screen.SetColour(0, 7);
  screen.Write(" ");
  screen.SetColour(8, 7);
  screen.Write(" ");
  const std::string bytes = Paint(painter, screen);
  const std::size_t reverse = bytes.find("\x1b[7m");
  ASSERT_NE(reverse, std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[1m", reverse), std::string::npos) << "the second blank is bold: " << bytes;
}

TEST(ScreenPainter, FarewellClearsInLightGreyAndShowsTheCursorAtTheTop) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  Paint(painter, GameScreen());
  const std::string bytes = painter.Farewell(true, 25);
  EXPECT_NE(bytes.find("\x1b[37m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
  // The reset comes after the clear, so that the light grey pen is not left behind on the
  // terminal.
  EXPECT_TRUE(bytes.ends_with("\x1b(B\x1b[m\x1b[?12l\x1b[?25h"));
}

}  // namespace
}  // namespace knoopspel

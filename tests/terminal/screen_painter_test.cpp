#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cell_screen.h"

namespace knoopspel {
namespace {

// What xterm's terminfo entry gives, padding already gone.
TerminalCapabilities Xterm() {
  TerminalCapabilities caps;
  caps.moveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  caps.resetAttributes = "\x1b(B\x1b[m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.reverse = "\x1b[7m";
  for (int c = 0; c < 16; ++c) caps.foreground[c] = "\x1b[" + std::to_string(c < 8 ? 30 + c : 90 + c - 8) + "m";
  for (int c = 0; c < 8; ++c) caps.background[c] = "\x1b[" + std::to_string(40 + c) + "m";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?12l\x1b[?25h";
  caps.clear = "\x1b[H\x1b[2J";
  caps.eraseUsesBackground = true;
  caps.lastColumnWraps = false;
  return caps;
}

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
  EXPECT_LE(echo.size(), 12u) << echo;
  EXPECT_NE(echo.find('A'), std::string::npos);
}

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
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), ' '), 25 * 80 - 1);
}

TEST(ScreenPainter, FarewellClearsInLightGreyAndShowsTheCursorAtTheTop) {
  ScreenPainter painter(Xterm(), ColourSupport::Sixteen, true);
  Paint(painter, GameScreen());
  const std::string bytes = painter.Farewell(true, 25);
  EXPECT_NE(bytes.find("\x1b[37m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\x1b(B\x1b[m\x1b[?12l\x1b[?25h"));
}

}  // namespace
}  // namespace knoopspel

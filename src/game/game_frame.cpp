#include "game/game_frame.h"

#include <string>

#include "console/colours.h"
#include "console/cp437.h"
#include "console/mono_display.h"
#include "game/game_colours.h"
#include "game/game_screen.h"

namespace knoopspel {

namespace {

constexpr int PictureWidth = 79;  // column 80 stays blank
constexpr int FunnelTopRow = 5;
constexpr int FunnelBottomRow = 23;
constexpr int StripRow = 24;
constexpr int FunnelStep = 4;  // columns each box narrows per side

// Closes a box at its outer corners and opens the next, narrower one four
// columns in: "╚═══╗", blanks, "╔═══╝".
std::string StepLine(int width) {
  const std::string rim(FunnelStep - 1, cp437::DoubleHorizontal);
  return cp437::DoubleBottomLeft + rim + cp437::DoubleTopRight + std::string(width - 2 * (FunnelStep + 1), ' ') +
         cp437::DoubleTopLeft + rim + cp437::DoubleBottomRight;
}

void DrawBanner(Console& console) {
  SetColours(console, ReverseColours);
  WriteAt(console, 2, 1, cp437::BoxTop(PictureWidth));
  WriteAt(console, 3, 1,
          cp437::DoubleVertical + std::string(3, ' ') + "KNOOPSPEL" + std::string(38, ' ') + BannerCredit +
              std::string(3, ' ') + cp437::DoubleVertical);
  WriteAt(console, 4, 1, cp437::BoxBottom(PictureWidth));
}

// Each open row is followed by a step row of the same span; the spans narrow
// by eight columns per box, from 79 down to 15.
void DrawFunnel(Console& console) {
  SetColours(console, FunnelColours());
  WriteAt(console, FunnelTopRow, 1, cp437::BoxTop(PictureWidth));
  for (int row = FunnelTopRow + 1, column = 1; row < FunnelBottomRow; row += 2, column += FunnelStep) {
    const int width = PictureWidth - 2 * (column - 1);
    WriteAt(console, row, column, cp437::BoxSide(width, row == MessageRow ? cp437::MediumShade : ' '));
    WriteAt(console, row + 1, column, row + 1 == FunnelBottomRow ? cp437::BoxBottom(width) : StepLine(width));
  }
}

// The strip's colours skip black and dark grey, and on a monochrome display
// also blue and light blue.
void DrawStrip(Console& console) {
  int stripColour = colour::White;
  for (int column = 1; column <= PictureWidth; ++column) {
    ++stripColour;
    if (stripColour > colour::White) stripColour = colour::Blue;
    if (stripColour == colour::DarkGrey) stripColour = colour::LightBlue;
    if (MonoDisplay && (stripColour == colour::Blue || stripColour == colour::LightBlue)) ++stripColour;
    console.SetColour(stripColour, colour::Black);
    WriteAt(console, StripRow, column, std::string(1, cp437::MediumShade));
  }
}

}  // namespace

void DrawGameFrame(Console& console) {
  console.SetColour(colour::LightGrey, colour::Black);
  console.ClearScreen();
  DrawBanner(console);
  DrawFunnel(console);
  DrawStrip(console);
}

}  // namespace knoopspel

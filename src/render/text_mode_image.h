#pragma once
// The text screen as a PC's text mode shows it: 80 x 25 cells of 8 x 16
// pixels from the console font, the 16 text-mode colours, blinking text and
// the underline cursor. A pure function of the cells, so that every
// front end that shows pixels (the window, the page) draws the same image
// and the tests can look at it without a display.
//
// Pixels are 32-bit values 0xAARRGGBB (alpha always 0xFF), row by row from
// the top left, ImageWidth to a row: SDL's ARGB8888; or, for a canvas,
// each pixel's bytes R, G, B, A (PixelLayout).
#include <array>
#include <cstddef>
#include <cstdint>

#include "console/cell_screen.h"

namespace knoopspel {

inline constexpr int CellWidth = 8;
inline constexpr int CellHeight = 16;
inline constexpr int ImageWidth = CellScreen::Columns * CellWidth;  // 640
inline constexpr int ImageHeight = CellScreen::Rows * CellHeight;   // 400
inline constexpr std::size_t ImagePixels = std::size_t{ImageWidth} * ImageHeight;

// The cursor is an underline on these scan lines of its cell, counted from 0
// at the top, as the PC's text mode sets it for 8 x 16 cells: the last line
// stays free, so the cursor does not touch the row below.
inline constexpr int CursorFirstLine = 13;
inline constexpr int CursorLastLine = 14;

// The standard text-mode palette, colours 0-15.
inline constexpr std::array<std::uint32_t, 16> TextModePalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

// The monochrome display: a green phosphor with three shades. A cell on
// background 7 is reversed (dark glyph on normal phosphor); otherwise the
// glyph glows normal, or bright for colours 8-15, on black. A glyph in its
// cell's own background colour (or colour 0 outside reverse) is not seen.
inline constexpr std::uint32_t PhosphorOff = 0xFF000000;
inline constexpr std::uint32_t PhosphorNormal = 0xFF30B040;
inline constexpr std::uint32_t PhosphorBright = 0xFF90FF90;

// Which half of each blink the image shows: text with a blinking colour
// (foreground 16-31) and the cursor (when the screen shows one).
struct BlinkPhase {
  bool textShown = true;
  bool cursorShown = true;
  bool operator==(const BlinkPhase&) const = default;
};

// The text-mode rhythm at 70 frames a second: blinking text 16 frames on and
// 16 off (229 ms each), the cursor twice as fast. `seconds` counts from any
// fixed moment; the phase starts with both shown.
inline constexpr double BlinkFrameRate = 70.0;
inline constexpr int TextBlinkFrames = 16;
inline constexpr int CursorBlinkFrames = 8;

// The column of the cursor's cell: after a write that filled a row the
// cursor waits past its end, on the row's last cell.
int CursorCellColumn(const CellScreen& screen);

BlinkPhase BlinkPhaseAt(double seconds);
// The first moment after `seconds` at which the cursor's phase (and so
// perhaps the text's) changes.
double NextBlinkChange(double seconds);
// The first moment after `seconds` at which the blinking text's phase
// changes: what matters while the cursor is hidden.
double NextTextBlinkChange(double seconds);

// The colours a cell is drawn in: its glyph's and its background's.
struct CellColours {
  std::uint32_t glyph;
  std::uint32_t background;
};
CellColours ColoursOf(const Cell& cell, bool monochrome);

// What of a screen blinks: text in a blinking colour, a visible cursor.
struct ScreenBlinking {
  bool text = false;
  bool cursor = false;
  bool Any() const { return text || cursor; }
  bool operator==(const ScreenBlinking&) const = default;
};
ScreenBlinking BlinkingOf(const CellScreen& screen);
// The phase a display shows of such a screen at `seconds`: what does not
// blink counts as shown, so the phase turns only where a turn shows.
BlinkPhase VisiblePhase(ScreenBlinking blinking, double seconds);
// The first moment after `seconds` at which VisiblePhase turns; infinity
// when nothing blinks.
double NextVisibleChange(ScreenBlinking blinking, double seconds);

// How a pixel is held: a value 0xAARRGGBB, or four bytes R, G, B, A in
// memory, as a canvas's ImageData holds them.
enum class PixelLayout { Argb, RgbaBytes };

// Draws the whole screen into `pixels` (ImagePixels values).
void RenderScreen(const CellScreen& screen, bool monochrome, BlinkPhase phase, std::uint32_t* pixels,
                  PixelLayout layout = PixelLayout::Argb);
// Draws one cell (rows and columns from 1), with the cursor if it is there.
void RenderCell(const CellScreen& screen, int row, int column, bool monochrome, BlinkPhase phase, std::uint32_t* pixels,
                PixelLayout layout = PixelLayout::Argb);

// Whether a glyph of the console font has no pixel lit: a space, code 0 and
// code 255. Such a cell shows its background alone.
bool GlyphDrawsNothing(std::uint8_t glyph);

// Whether RenderCell draws cell (row, column) of `screen` in `phase` just as
// it draws that cell of `other` in `otherPhase`: the cursor on it or off it
// alike, and either the same cell with its glyph shown or hidden alike, or
// two cells that show only their background (a blank, a blinking glyph in
// its hidden half) on the same background, whatever their foregrounds. A
// front end that keeps the image of `other` needs to draw again only the
// cells where this is false (false does not promise that a pixel differs).
bool CellDrawnAlike(const CellScreen& screen, BlinkPhase phase, const CellScreen& other, BlinkPhase otherPhase, int row,
                    int column);

// A pixel 0xAARRGGBB held as `layout` holds it.
std::uint32_t InLayout(std::uint32_t argb, PixelLayout layout);

}  // namespace knoopspel

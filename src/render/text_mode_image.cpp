/*
 * Turns a grid of text cells into pixels and works out when a blinking picture changes.
 * RenderScreen walks the cells, and RenderCell draws each from its font rows, its two colours and
 * the blink phase. A front end can take the phase from VisiblePhase, wait until NextVisibleChange
 * and skip cells for which CellDrawnAlike holds. That test must follow the same cursor and blink
 * rules as RenderCell, or stale cells stay in a kept image.
 */
#include "render/text_mode_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/console_font.h"

namespace knoopspel {

// RenderCell reads CellHeight bytes of a glyph, one bit to a pixel, so a font of another size
// would be read wrongly.
static_assert(GlyphWidth == CellWidth && GlyphHeight == CellHeight);

namespace {

bool CursorDrawnAt(const CellScreen& screen, BlinkPhase phase, int row, int column) {
  return screen.CursorVisible() && phase.cursorShown && screen.CursorRow() == row && CursorCellColumn(screen) == column;
}

// Whether any pixel of the cell's glyph is lit in `phase`.
bool GlyphShown(const Cell& cell, BlinkPhase phase) {
  return (!cell.Blinks() || phase.textShown) && !GlyphDrawsNothing(cell.glyph);
}

}  // namespace

int CursorCellColumn(const CellScreen& screen) { return std::min(screen.CursorColumn(), CellScreen::Columns); }

// At 0.2 seconds the frame is 14: 14 / 16 is 0, even, so text shows; 14 / 8 is 1, odd, so the
// cursor is hidden.
BlinkPhase BlinkPhaseAt(double seconds) {
  const auto frame = static_cast<long long>(std::floor(seconds * BlinkFrameRate));
  return BlinkPhase{(frame / TextBlinkFrames) % 2 == 0, (frame / CursorBlinkFrames) % 2 == 0};
}

double NextBlinkChange(double seconds) {
  // Counts the cursor's half periods gone by and adds one: at 0.2 seconds 1.75 becomes 1, then 2,
  // which is frame 16 or about 0.229 seconds.
  const double frames = std::floor(seconds * BlinkFrameRate / CursorBlinkFrames) + 1;
  return frames * CursorBlinkFrames / BlinkFrameRate;
}

double NextTextBlinkChange(double seconds) {
  const double frames = std::floor(seconds * BlinkFrameRate / TextBlinkFrames) + 1;
  return frames * TextBlinkFrames / BlinkFrameRate;
}

CellColours ColoursOf(const Cell& cell, bool monochrome) {
  // The mask drops the blink bit: foreground 28 is colour 12, blinking.
  const int colour = cell.foreground & 15;
  const int background = cell.background & 7;
  if (!monochrome) return CellColours{TextModePalette[colour], TextModePalette[background]};
  // Reverse is tested first, because there colour 0 does show, dark on lit phosphor. On the other
  // backgrounds an equal colour is hidden before brightness counts: 1 on 1 is black, 9 on 1 is
  // bright.
  if (background == 7) return CellColours{colour == 7 ? PhosphorNormal : PhosphorOff, PhosphorNormal};
  if (colour == 0 || colour == background) return CellColours{PhosphorOff, PhosphorOff};
  return CellColours{colour >= 8 ? PhosphorBright : PhosphorNormal, PhosphorOff};
}

ScreenBlinking BlinkingOf(const CellScreen& screen) {
  ScreenBlinking blinking{false, screen.CursorVisible()};
  for (int row = 1; row <= CellScreen::Rows && !blinking.text; ++row)
    for (const Cell& cell : screen.RowCells(row)) blinking.text = blinking.text || cell.Blinks();
  return blinking;
}

BlinkPhase VisiblePhase(ScreenBlinking blinking, double seconds) {
  const BlinkPhase phase = BlinkPhaseAt(seconds);
  return BlinkPhase{phase.textShown || !blinking.text, phase.cursorShown || !blinking.cursor};
}

double NextVisibleChange(ScreenBlinking blinking, double seconds) {
  // The cursor turns every 8 frames and text every 16, so each turn of the text falls on one of
  // the cursor's.
  if (blinking.cursor) return NextBlinkChange(seconds);
  if (blinking.text) return NextTextBlinkChange(seconds);
  return std::numeric_limits<double>::infinity();
}

void RenderCell(const CellScreen& screen, int row, int column, bool monochrome, BlinkPhase phase, std::uint32_t* pixels,
                PixelLayout layout) {
  const Cell& cell = screen.At(row, column);
  const CellColours argb = ColoursOf(cell, monochrome);
  const CellColours colours{InLayout(argb.glyph, layout), InLayout(argb.background, layout)};
  const bool glyphShown = !cell.Blinks() || phase.textShown;
  const bool cursorHere = CursorDrawnAt(screen, phase, row, column);
  const std::uint8_t* glyph = ConsoleFont[cell.glyph];
  // Row 2, column 3 starts at pixel 1 * 16 * 640 + 2 * 8 = 10256.
  std::uint32_t* topLeft = pixels + static_cast<std::size_t>(row - 1) * CellHeight * ImageWidth +
                           static_cast<std::size_t>(column - 1) * CellWidth;
  for (int line = 0; line < CellHeight; ++line) {
    std::uint32_t* out = topLeft + static_cast<std::size_t>(line) * ImageWidth;
    const bool underline = cursorHere && line >= CursorFirstLine && line <= CursorLastLine;
    // The underline replaces the glyph's own line and ignores glyphShown, so the cursor stays
    // visible on a blinking letter in its hidden half.
    const unsigned bits = underline ? 0xFFu : glyphShown ? glyph[line] : 0u;
    // Most lines of a text screen are blank: a blank's, and a letter's
    // above and below it.
    if (bits == 0) {
      std::fill_n(out, CellWidth, colours.background);
      continue;
    }
    // The highest bit is the leftmost pixel: 0xC0 lights x = 0 and x = 1.
    for (int x = 0; x < CellWidth; ++x) out[x] = (bits & (0x80u >> x)) ? colours.glyph : colours.background;
  }
}

bool GlyphDrawsNothing(std::uint8_t glyph) {
  // Looked at for every cell of every frame: the font is read once.
  static const std::array<bool, 256> blank = [] {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code)
      table[code] =
          std::all_of(ConsoleFont[code], ConsoleFont[code] + CellHeight, [](std::uint8_t line) { return line == 0; });
    return table;
  }();
  return blank[glyph];
}

bool CellDrawnAlike(const CellScreen& screen, BlinkPhase phase, const CellScreen& other, BlinkPhase otherPhase, int row,
                    int column) {
  const bool cursor = CursorDrawnAt(screen, phase, row, column);
  if (cursor != CursorDrawnAt(other, otherPhase, row, column)) return false;
  const Cell& cell = screen.At(row, column);
  const Cell& otherCell = other.At(row, column);
  // The cursor's underline is drawn in the glyph's colour, so under it even a blank's foreground shows.
  if (!cursor && !GlyphShown(cell, phase) && !GlyphShown(otherCell, otherPhase))
    return cell.background == otherCell.background;
  // From here the cursor is on both cells or at least one glyph is lit, so any difference in the
  // cells counts, even one that would look the same.
  if (cell != otherCell) return false;
  return !cell.Blinks() || phase.textShown == otherPhase.textShown;
}

void RenderScreen(const CellScreen& screen, bool monochrome, BlinkPhase phase, std::uint32_t* pixels,
                  PixelLayout layout) {
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column)
      RenderCell(screen, row, column, monochrome, phase, pixels, layout);
}

std::uint32_t InLayout(std::uint32_t argb, PixelLayout layout) {
  if (layout == PixelLayout::Argb) return argb;
  // The bytes are laid out in memory order and copied, so the result does not depend on the
  // machine's byte order. On a little-endian one 0xFFAA5500 becomes 0xFF0055AA.
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
  std::uint32_t held = 0;
  std::memcpy(&held, bytes, sizeof held);
  return held;
}

}  // namespace knoopspel

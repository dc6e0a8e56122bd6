/*
 * Compares the wanted cell screen with what the terminal is recorded as showing and returns the
 * bytes that close the gap. The painter writes nothing itself: the recorded pen, cursor and cell
 * contents presume that the returned strings reach the terminal whole and in order. A frame starts
 * with a clear if the contents are unknown or the origin moved, then goes row by row through the
 * damage map, bridging or jumping to each changed cell, and places the cursor last. Once something
 * else has written to the terminal, Forget must run before the next frame.
 */
#include "terminal/screen_painter.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "render/text_mode_image.h"

namespace knoopspel {

ScreenPainter::ScreenPainter(TerminalCapabilities capabilities, ColourSupport support, bool utf8)
    : caps_(std::move(capabilities)), support_(support), utf8_(utf8) {}

// The damage map is left alone here, because the Clear that opens the next frame sets it anew. The
// -1 values match no real position or visibility, so the next move and cursor switch are sent in
// full.
void ScreenPainter::Forget() {
  contentsKnown_ = false;
  penKnown_ = false;
  cursorRow_ = cursorColumn_ = -1;
  cursorShown_ = -1;
  paintedCursorPlace_ = -1;
}

// A style's invisible flag has no place in the pen; ShowsBlank handles it by having a space
// written instead.
ScreenPainter::Pen ScreenPainter::PenOf(const TerminalStyle& style) const {
  Pen pen;
  pen.foreground = style.foreground;
  pen.background = style.background;
  pen.bold = style.bold;
  pen.blink = style.blink;
  pen.reverse = style.reverse;
  return pen;
}

void ScreenPainter::SetPen(std::string& out, const Pen& pen) {
  if (penKnown_ && pen == pen_) return;
  // Attributes can only be switched off all together.
  const bool reset =
      !penKnown_ || (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) || (pen_.reverse && !pen.reverse);
  // A reset also loses the colours. Going from bold on colour 4 to plain on colour 4 sets pen_
  // back to -1, so the comparisons below send colour 4 again.
  if (reset) {
    out += caps_.resetAttributes;
    pen_ = Pen{};
  }
  if (pen.bold && !pen_.bold) out += caps_.bold;
  if (pen.blink && !pen_.blink) out += caps_.blink;
  if (pen.reverse && !pen_.reverse) out += caps_.reverse;
  if (pen.foreground >= 0 && pen.foreground != pen_.foreground) out += caps_.foreground[pen.foreground];
  if (pen.background >= 0 && pen.background != pen_.background) out += caps_.background[pen.background];
  pen_ = pen;
  penKnown_ = true;
}

void ScreenPainter::MoveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += caps_.moveTo(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

// In UTF-8 one code may take several bytes, which is why BridgeGap adds up sizes rather than
// cells.
std::string ScreenPainter::Glyph(std::uint8_t code) const {
  if (utf8_) return cp437::Utf8(cp437::ToUnicode(code));
  return std::string(1, cp437::ToAscii(code));
}

void ScreenPainter::Clear(std::string& out) {
  // The pen must come before the clear, since some terminals fill with the background in effect.
  SetPen(out, PenOf(MapColour(7, 0, support_)));
  out += caps_.clear;
  cursorRow_ = cursorColumn_ = 0;
  // Where clearing fills with the colour in effect (or there are no
  // colours), the blank screen is known to be light grey on black.
  if (caps_.eraseUsesBackground || support_ == ColourSupport::Monochrome)
    damage_.Assume(CellScreen{}, SelfBlinkingDisplay);
  else
    damage_.Forget();
}

namespace {

// A cell that shows no glyph on the terminal.
bool ShowsBlank(const Cell& cell, const TerminalStyle& style) {
  return style.invisible || GlyphDrawsNothing(cell.glyph);
}

}  // namespace

// With an unreversed blank, a differing foreground, bold or blink does not matter, so runs of
// spaces cost no attribute changes.
bool ScreenPainter::PenFits(const Cell& cell, const TerminalStyle& style) const {
  if (!penKnown_) return false;
  const Pen pen = PenOf(style);
  if (!ShowsBlank(cell, style)) return pen_ == pen;
  // A blank shows only its background; reversed, that is the foreground.
  return pen_.background == pen.background && pen_.reverse == pen.reverse &&
         (!pen.reverse || (pen_.foreground == pen.foreground && pen_.bold == pen.bold));
}

void ScreenPainter::PaintCell(std::string& out, const Cell& cell, int terminalRow, int terminalColumn, int columns) {
  const TerminalStyle style = MapColour(cell.foreground, cell.background, support_);
  MoveTo(out, terminalRow, terminalColumn);
  if (!PenFits(cell, style)) SetPen(out, PenOf(style));
  out += ShowsBlank(cell, style) ? std::string(" ") : Glyph(cell.glyph);
  // After the last column the cursor waits to wrap: its place is not known.
  if (terminalColumn + 1 >= columns)
    cursorRow_ = cursorColumn_ = -1;
  else
    ++cursorColumn_;
}

// With top and left 0 and the cursor at terminal column 9, from is 10. For column 13, three
// one-byte cells are cheaper than a seven-byte move such as ESC[1;13H, so they are rewritten. A
// tie goes to the move, and so does a gap with any cell that needs another pen.
void ScreenPainter::BridgeGap(std::string& out, const CellScreen& screen, int row, int column, int top, int left,
                              int columns) {
  const int terminalRow = top + row - 1;
  const int from = cursorColumn_ - left + 1;  // the screen's column under the cursor
  if (cursorRow_ != terminalRow || from < 1 || from >= column) return;
  std::size_t bytes = 0;
  for (int c = from; c < column; ++c) {
    const Cell& cell = screen.At(row, c);
    const TerminalStyle style = MapColour(cell.foreground, cell.background, support_);
    if (!PenFits(cell, style)) return;
    bytes += ShowsBlank(cell, style) ? 1 : Glyph(cell.glyph).size();
  }
  if (bytes >= caps_.moveTo(terminalRow, left + column - 1).size()) return;
  for (int c = from; c < column; ++c) PaintCell(out, screen.At(row, c), terminalRow, left + c - 1, columns);
}

std::string ScreenPainter::Paint(const CellScreen& screen, int top, int left, int rows, int columns) {
  std::string out;
  // Clearing has to precede the damage update, which must compare against the blanked terminal.
  if (!contentsKnown_ || top != shownTop_ || left != shownLeft_) Clear(out);
  shownTop_ = top;
  shownLeft_ = left;
  damage_.Update(screen, SelfBlinkingDisplay);
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    const ColumnSpan changed = damage_.ChangedColumns(row);
    // A span that starts at 0 marks a row with nothing to paint.
    for (int column = changed.first; column != 0 && column <= changed.last; ++column) {
      if (!damage_.Changed(row, column)) continue;
      const int terminalRow = top + row - 1, terminalColumn = left + column - 1;
      // Writing the very last cell would scroll a terminal that wraps at once.
      if (caps_.lastColumnWraps && terminalRow == rows - 1 && terminalColumn == columns - 1) continue;
      BridgeGap(out, screen, row, column, top, left, columns);
      PaintCell(out, screen.At(row, column), terminalRow, terminalColumn, columns);
    }
  }
  contentsKnown_ = true;
  const int visible = screen.CursorVisible() ? 1 : 0;
  // A hidden cursor is left where the last write put it, unless the program
  // moved it (a cleared screen homes it) or the terminal cannot hide it.
  const int cursorPlace = screen.CursorRow() * 100 + screen.CursorColumn();
  if (visible || caps_.hideCursor.empty() || cursorPlace != paintedCursorPlace_) {
    const int column = CursorCellColumn(screen);
    MoveTo(out, top + screen.CursorRow() - 1, left + column - 1);
  }
  paintedCursorPlace_ = cursorPlace;
  if (visible != cursorShown_) {
    out += visible ? caps_.showCursor : caps_.hideCursor;
    cursorShown_ = visible;
  }
  return out;
}

std::string ScreenPainter::PaintMessage(const std::string& text, int rows, int columns) {
  // Leaves the contents unknown, so the next Paint clears the message away.
  Forget();
  std::string out = caps_.resetAttributes;
  penKnown_ = true;
  pen_ = Pen{};
  out += caps_.clear;
  // Counts bytes, which equal columns for ASCII text. 34 bytes on 60 columns start at column 13;
  // longer text is cut at the right edge.
  const int width = std::min<int>(static_cast<int>(text.size()), columns);
  out += caps_.moveTo(rows / 2, std::max(0, (columns - width) / 2));
  out += text.substr(0, static_cast<std::size_t>(width));
  out += caps_.hideCursor;
  cursorShown_ = 0;
  cursorRow_ = cursorColumn_ = -1;
  return out;
}

std::string ScreenPainter::Farewell(bool clearScreen, int rows) {
  std::string out;
  if (clearScreen) {
    Clear(out);
  } else {
    MoveTo(out, rows - 1, 0);
  }
  out += caps_.resetAttributes;
  out += caps_.showCursor;
  // The reset above bypassed SetPen, so the recorded pen no longer holds.
  Forget();
  return out;
}

}  // namespace knoopspel

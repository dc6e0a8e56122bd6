#pragma once
// Turns the cell screen into the bytes that bring a terminal up to date: only
// the cells that changed since the last frame, the cursor moved only where it
// must, attributes changed only where they differ. Knows nothing of terminfo
// itself: the terminal's capabilities come as ready strings and a function
// for cursor addressing, so it can be tested with any terminal's strings.
#include <array>
#include <functional>
#include <string>

#include "console/cell_screen.h"
#include "render/damage_map.h"
#include "terminal/colour_map.h"

namespace knoopspel {

struct TerminalCapabilities {
  // Cursor to a row and a column, both from 0.
  std::function<std::string(int row, int column)> moveTo;
  std::string resetAttributes, bold, blink, reverse;
  std::array<std::string, 16> foreground;  // ANSI colours; empty on a monochrome display
  std::array<std::string, 8> background;
  std::string hideCursor, showCursor;
  std::string clear;                 // clears the screen and homes the cursor
  bool eraseUsesBackground = false;  // clear fills with the background colour in effect
  bool lastColumnWraps = true;       // writing the bottom-right cell may scroll (no xenl)
};

class ScreenPainter {
 public:
  ScreenPainter(TerminalCapabilities capabilities, ColourSupport support, bool utf8);

  // The bytes that show `screen` with its top left at (top, left) of a
  // terminal of `rows` x `columns` (0-based). The first frame after
  // Forget() starts with a clear.
  std::string Paint(const CellScreen& screen, int top, int left, int rows, int columns);
  // The terminal's contents, pen and cursor are no longer known.
  void Forget();
  // A clear and `text` centred, for a terminal that is too small.
  std::string PaintMessage(const std::string& text, int rows, int columns);
  // The attributes reset, the cursor shown, and (when `clearScreen`) the
  // screen cleared in light grey on black with the cursor at the top left:
  // what the terminal should look like when the program is gone.
  std::string Farewell(bool clearScreen, int rows);

 private:
  struct Pen {
    int foreground = -1, background = -1;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
  };
  Pen PenOf(const TerminalStyle& style) const;
  void SetPen(std::string& out, const Pen& pen);
  // Whether the pen in effect draws the cell as it looks: a blank needs only
  // its background.
  bool PenFits(const Cell& cell, const TerminalStyle& style) const;
  void PaintCell(std::string& out, const Cell& cell, int terminalRow, int terminalColumn, int columns);
  // Writes the unchanged cells from the cursor up to `column` of the same
  // row again, when that costs fewer bytes than moving past them.
  void BridgeGap(std::string& out, const CellScreen& screen, int row, int column, int top, int left, int columns);
  void MoveTo(std::string& out, int row, int column);
  std::string Glyph(std::uint8_t code) const;
  // Clears to blanks in light grey on black (or the terminal's colours).
  void Clear(std::string& out);

  TerminalCapabilities caps_;
  ColourSupport support_;
  bool utf8_;
  DamageMap damage_;
  bool contentsKnown_ = false;
  bool penKnown_ = false;
  Pen pen_;
  int cursorRow_ = -1, cursorColumn_ = -1;  // -1: not known
  int cursorShown_ = -1;                    // -1: not known
  int shownTop_ = -1, shownLeft_ = -1;
  int paintedCursorPlace_ = -1;  // the screen's cursor (row * 100 + column) at the last frame
};

}  // namespace knoopspel

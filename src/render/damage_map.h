#pragma once
// Which cells of the text screen look different from what a display last
// showed. Every front end keeps one: it hands the map each screen it is about
// to show and draws only the cells the map marks, so the terminal's painter,
// the window and the page agree on what changed.
//
// A cell is marked when it is not drawn alike (CellDrawnAlike) the cell
// shown before: a different glyph or colour, a blink phase or the cursor
// turned on it; a blank that keeps its background stays unmarked whatever
// its foreground, since that does not show.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "console/cell_screen.h"
#include "render/text_mode_image.h"

namespace knoopspel {

// The columns from `first` to `last` (from 1); `first` is 0 when none.
struct ColumnSpan {
  int first = 0;
  int last = 0;
  bool operator==(const ColumnSpan&) const = default;
};

// The phase a display that blinks its text and draws its cursor by itself
// (a terminal) is compared in: the glyphs always shown, no cursor of ours.
inline constexpr BlinkPhase SelfBlinkingDisplay{true, false};

class DamageMap {
 public:
  // Nothing is known of the display: the next Update marks every cell.
  void Forget();
  // The display shows `screen` in `phase`: a display cleared to black shows
  // CellScreen{}. Marks nothing.
  void Assume(const CellScreen& screen, BlinkPhase phase);
  // Marks the cells of `screen` in `phase` that look different from what is
  // shown, and takes `screen` as shown from now on. `screen` may be Shown().
  void Update(const CellScreen& screen, BlinkPhase phase);

  // What the last Update marked. Rows and columns from 1.
  bool Changed(int row, int column) const { return changed_[Index(row, column)]; }
  ColumnSpan ChangedColumns(int row) const { return spans_[static_cast<std::size_t>(row - 1)]; }
  // Bit row - 1 for each row with a marked cell.
  std::uint32_t ChangedRows() const { return changedRows_; }
  bool AnyChanged() const { return changedRows_ != 0; }
  // Bit row - 1 for each row where a cell is not the one shown, whether that
  // shows or not (no blink, no cursor): the rows whose text or colours a
  // reader of the screen looks at again.
  std::uint32_t RowsWithNewCells() const { return newCellRows_; }

  // The cells and the phase last handed to Update or Assume.
  const CellScreen& Shown() const { return shown_; }
  BlinkPhase ShownPhase() const { return shownPhase_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * CellScreen::Columns + static_cast<std::size_t>(column - 1);
  }
  static std::uint32_t RowBit(int row) { return std::uint32_t{1} << (row - 1); }
  void Clear();
  void Mark(int row, int column);

  CellScreen shown_;
  BlinkPhase shownPhase_;
  bool known_ = false;
  std::bitset<std::size_t{CellScreen::Rows} * CellScreen::Columns> changed_;
  std::array<ColumnSpan, CellScreen::Rows> spans_{};
  std::uint32_t changedRows_ = 0;
  std::uint32_t newCellRows_ = 0;
};

}  // namespace knoopspel

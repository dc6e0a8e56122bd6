/*
 * Finds the cells to redraw by comparing a new screen with a copy of the last one. Update first
 * rules out whole rows, then tests the remaining cells with CellDrawnAlike, and Mark records each
 * difference in the bit set, the row's span and the row mask together. The copy is replaced only
 * after the comparison, which still needs the old cells.
 */
#include "render/damage_map.h"

#include <cstring>
#include <type_traits>

namespace knoopspel {

namespace {

static_assert(std::has_unique_object_representations_v<Cell>, "rows of cells are compared as bytes");

bool SameCells(const CellScreen& screen, const CellScreen& other, int row) {
  return std::memcmp(screen.RowCells(row).data(), other.RowCells(row).data(), sizeof(Cell) * CellScreen::Columns) == 0;
}

// Whether the screen's cursor, shown or not, would sit on the cell.
bool CursorCellAt(const CellScreen& screen, int row, int column) {
  return screen.CursorRow() == row && CursorCellColumn(screen) == column;
}

}  // namespace

// Clearing the flag is enough: Update then takes no row as the same and skips the drawn-alike
// test, so every cell is marked.
void DamageMap::Forget() { known_ = false; }

void DamageMap::Clear() {
  changed_.reset();
  spans_.fill(ColumnSpan{});
  changedRows_ = 0;
  newCellRows_ = 0;
}

void DamageMap::Assume(const CellScreen& screen, BlinkPhase phase) {
  Clear();
  shown_ = screen;
  shownPhase_ = phase;
  known_ = true;
}

void DamageMap::Mark(int row, int column) {
  changed_.set(Index(row, column));
  ColumnSpan& span = spans_[static_cast<std::size_t>(row - 1)];
  if (span.first == 0) span.first = column;
  // This holds only because Update visits the columns in rising order. Marks at 5 and 9 give the
  // span 5 to 9, even with 6 to 8 unmarked.
  span.last = column;
  changedRows_ |= RowBit(row);
}

void DamageMap::Update(const CellScreen& screen, BlinkPhase phase) {
  Clear();
  const bool textTurned = phase.textShown != shownPhase_.textShown;
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    const bool sameCells = known_ && (&screen == &shown_ || SameCells(screen, shown_, row));
    if (!sameCells) newCellRows_ |= RowBit(row);
    // A row of the cells shown looks different only where text blinks or a cursor is.
    const bool cursorRow = row == screen.CursorRow() || row == shown_.CursorRow();
    if (sameCells && !textTurned && !cursorRow) continue;
    const std::span<const Cell, CellScreen::Columns> cells = screen.RowCells(row);
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      // Both cursors count: the old one has to be wiped, the new one drawn.
      const bool mayDiffer = !sameCells || (textTurned && cells[static_cast<std::size_t>(column - 1)].Blinks()) ||
                             CursorCellAt(screen, row, column) || CursorCellAt(shown_, row, column);
      if (!mayDiffer || (known_ && CellDrawnAlike(screen, phase, shown_, shownPhase_, row, column))) continue;
      Mark(row, column);
    }
  }
  if (&screen != &shown_) shown_ = screen;
  shownPhase_ = phase;
  known_ = true;
}

}  // namespace knoopspel

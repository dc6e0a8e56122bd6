#include "render/damage_map.h"

namespace knoopspel {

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

void DamageMap::Update(const CellScreen& screen, BlinkPhase phase) {
  Clear();
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    ColumnSpan& span = spans_[static_cast<std::size_t>(row - 1)];
    const std::uint32_t rowBit = std::uint32_t{1} << (row - 1);
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      if (!known_ || screen.At(row, column) != shown_.At(row, column)) newCellRows_ |= rowBit;
      if (known_ && CellDrawnAlike(screen, phase, shown_, shownPhase_, row, column)) continue;
      changed_.set(Index(row, column));
      if (span.first == 0) span.first = column;
      span.last = column;
    }
    if (span.first != 0) changedRows_ |= rowBit;
  }
  if (&screen != &shown_) shown_ = screen;
  shownPhase_ = phase;
  known_ = true;
}

}  // namespace knoopspel

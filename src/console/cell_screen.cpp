#include "console/cell_screen.h"

#include <algorithm>
#include <stdexcept>

namespace knoopspel {

void CellScreen::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7)
    throw std::out_of_range("colour outside foreground 0-31, background 0-7");
  foreground_ = foreground;
  background_ = background;
}

void CellScreen::Clear() {
  cells_.fill(Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

void CellScreen::PositionCursor(int row, int column, bool visible) {
  if (row < 1 || row > Rows || column < 1 || column > Columns)
    throw std::out_of_range("cursor position outside the 80 x 25 screen");
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorVisible_ = visible;
  ++version_;
}

void CellScreen::Write(std::string_view text) {
  const int room = Columns - cursorColumn_ + 1;
  if (cursorColumn_ > 1 && static_cast<int>(text.size()) > room) NextRow();
  for (char c : text) {
    if (cursorColumn_ > Columns) NextRow();
    CellAt(cursorRow_, cursorColumn_) = Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(foreground_),
                                             static_cast<std::uint8_t>(background_)};
    ++cursorColumn_;
  }
  ++version_;
}

void CellScreen::EndLine() {
  NextRow();
  ++version_;
}

void CellScreen::WriteNumber(long long value) { Write(FormatNumber(value)); }

// Moves to column 1 of the next row; below the last row the screen scrolls.
void CellScreen::NextRow() {
  cursorColumn_ = 1;
  if (cursorRow_ < Rows) {
    ++cursorRow_;
    return;
  }
  std::copy(cells_.begin() + Columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - Columns, cells_.end(),
            Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)});
}

const Cell& CellScreen::At(int row, int column) const {
  if (row < 1 || row > Rows || column < 1 || column > Columns)
    throw std::out_of_range("cell outside the 80 x 25 screen");
  return cells_[(row - 1) * Columns + (column - 1)];
}

std::span<const Cell, CellScreen::Columns> CellScreen::RowCells(int row) const {
  if (row < 1 || row > Rows) throw std::out_of_range("row outside the 80 x 25 screen");
  return std::span<const Cell, Columns>(cells_.data() + std::size_t(row - 1) * Columns, Columns);
}

Cell& CellScreen::CellAt(int row, int column) { return cells_[(row - 1) * Columns + (column - 1)]; }

std::string CellScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= Columns; ++column) text += static_cast<char>(At(row, column).glyph);
  return text;
}

std::string FormatNumber(long long value) {
  std::string digits = std::to_string(value);
  if (digits.size() > 5) return "%" + digits;
  return std::string(5 - digits.size(), ' ') + digits;
}

}  // namespace knoopspel

#pragma once
// The 80 x 25 text screen as cells of (code-page-437 code, foreground 0-31,
// background 0-7), with the cursor and the colour in effect.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace knoopspel {

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t foreground = 7;  // 16-31: colour (value - 16), blinking
  std::uint8_t background = 0;
  bool operator==(const Cell&) const = default;
  bool Blinks() const { return foreground >= 16; }
};

class CellScreen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;

  void SetColour(int foreground, int background);
  void Clear();
  void PositionCursor(int row, int column, bool visible);
  void Write(std::string_view text);
  void EndLine();
  void WriteNumber(long long value);

  // Rows and columns count from 1.
  const Cell& At(int row, int column) const;
  std::span<const Cell, Columns> RowCells(int row) const;
  std::string RowText(int row) const;  // the 80 glyph codes of a row
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }
  // Goes up with every change of a cell or of the cursor; lets a presenter skip idle polls.
  std::uint64_t Version() const { return version_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

 private:
  void NextRow();
  Cell& CellAt(int row, int column);

  std::array<Cell, std::size_t{Rows} * Columns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;  // Columns + 1 after a write that filled the row
  bool cursorVisible_ = false;
  int foreground_ = 7;
  int background_ = 0;
  std::uint64_t version_ = 0;
};

// Format "#####": right-aligned in 5 columns; a wider number follows a "%".
std::string FormatNumber(long long value);

}  // namespace knoopspel

#pragma once
// Reading the virtual console's screen back in tests: rows as UTF-8 text so
// they can be compared with the screens' tables, and cell colours.
#include <string>

#include "console/cell_screen.h"

namespace knoopspel::testing {

// Row `row` (1-25) as UTF-8, columns `first` to `last` inclusive.
std::string RowUtf8(const CellScreen& screen, int row, int first = 1, int last = CellScreen::Columns);

// The text `utf8` as code-page-437 bytes (for building expected rows).
std::string Cp437(const std::string& utf8);

// True when every cell of row `row`, columns first..last, has these colours.
bool RowHasColours(const CellScreen& screen, int row, int first, int last, int foreground, int background);

}  // namespace knoopspel::testing

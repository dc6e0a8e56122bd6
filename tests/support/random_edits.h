#pragma once
// Random changes of the text screen, of the kinds the screens make: text in
// any colour (blinking too, blanks most of all), text written again in other
// colours, the cursor moved, shown or hidden, the screen cleared. For the tests that hold a front end's picture
// against the whole screen drawn again.
#include <cstdint>
#include <random>
#include <string>

#include "console/cell_screen.h"
#include "console/console.h"

namespace knoopspel::testing {

struct ScreenEdit {
  enum class Kind { Write, Recolour, Cursor, Clear };
  Kind kind = Kind::Write;
  int foreground = 7, background = 0;
  int row = 1, column = 1;  // where the text goes, or the cursor
  bool cursorVisible = false;
  std::string text;         // code-page-437 bytes; for Recolour only its length counts
  bool cursorBack = false;  // after the text, the cursor as it was, as the answer field does
};

class RandomEdits {
 public:
  explicit RandomEdits(std::uint32_t seed) : random_(seed) {}
  // The next edit of `screen`: often at the cursor's cell.
  ScreenEdit Next(const CellScreen& screen);

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::mt19937 random_;
};

void Apply(const ScreenEdit& edit, CellScreen& screen);
void Apply(const ScreenEdit& edit, Console& console);

}  // namespace knoopspel::testing

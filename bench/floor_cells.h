#pragma once
// The title screen's cells as the floor programs read them (bench/floor_data
// writes them): row by row, 80 x 25, each the Unicode character of its glyph
// and its PC colours.
#include <cstdint>

namespace knoopspel::floor {

inline constexpr int Rows = 25;
inline constexpr int Columns = 80;

struct FloorCell {
  std::uint32_t character;  // Unicode
  std::uint8_t glyph;       // code page 437
  std::uint8_t foreground;  // 0-15, 16-31 blinking
  std::uint8_t background;  // 0-7
  std::uint8_t unused;
};

}  // namespace knoopspel::floor

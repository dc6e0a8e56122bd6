#include "render/program_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "render/console_font.h"
#include "render/text_mode_image.h"

namespace knoopspel {
namespace {

// The box as code page 437 draws it: three rows of six cells.
constexpr const char* BoxCells[] = {"\xC9\xCD\xCD\xCD\xCD\xBB", "\xBAKNOP\xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"};
constexpr int BoxSize = 48;  // pixels, either way

// Every pixel of the icon against the font's glyphs of the box, white on
// red, scaled by the whole factor that fits and centred, transparent
// around it; the first one that differs.
std::string FirstWrongPixel(const std::vector<std::uint32_t>& icon, int size) {
  if (icon.size() != static_cast<std::size_t>(size) * size)
    return "the icon has " + std::to_string(icon.size()) + " pixels";
  const int factor = size >= BoxSize ? size / BoxSize : 1;
  const int margin = (size - BoxSize * factor) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int boxX = (x - margin) / factor, boxY = (y - margin) / factor;
      std::uint32_t expected = 0;  // transparent
      if (x >= margin && y >= margin && boxX < BoxSize && boxY < BoxSize) {
        const auto glyph = static_cast<std::uint8_t>(BoxCells[boxY / CellHeight][boxX / CellWidth]);
        const bool lit = ConsoleFont[glyph][boxY % CellHeight] & (0x80 >> (boxX % CellWidth));
        expected = lit ? TextModePalette[15] : TextModePalette[4];
      }
      if (icon[static_cast<std::size_t>(y) * size + x] != expected)
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

TEST(IconImage, TheTitleBoxInSmallWhiteOnRedCentredOnTransparency) {
  for (const int size : {IconSmall, IconLarge, 64, 100, 32, 16})
    EXPECT_EQ(FirstWrongPixel(IconImage(size), size), "") << size << " x " << size;
}

}  // namespace
}  // namespace knoopspel

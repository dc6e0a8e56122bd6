/*
 * Builds a square icon of the requested size by writing a small word box on a text screen,
 * rendering its cells and copying the pixels, enlarged by a whole factor, to the middle of an
 * image that is otherwise 0.
 */
#include "render/program_icon.h"

#include "console/colours.h"
#include "console/cp437.h"
#include "render/text_mode_image.h"

namespace knoopspel {

namespace {

// 6 x 3 cells: 48 x 48 pixels.
constexpr int BoxColumns = 6;
constexpr int BoxRows = 3;

}  // namespace

std::vector<std::uint32_t> IconImage(int size) {
  CellScreen screen;
  screen.SetColour(colour::White, colour::Red);
  screen.PositionCursor(1, 1, false);
  screen.Write(cp437::BoxTop(BoxColumns));
  screen.PositionCursor(2, 1, false);
  screen.Write(cp437::DoubleVertical + std::string("KNOP") + cp437::DoubleVertical);
  screen.PositionCursor(3, 1, false);
  screen.Write(cp437::BoxBottom(BoxColumns));
  // Only the box's cells, into image rows as wide as the screen's.
  std::vector<std::uint32_t> image(std::size_t{BoxRows} * CellHeight * ImageWidth);
  for (int row = 1; row <= BoxRows; ++row)
    for (int column = 1; column <= BoxColumns; ++column)
      RenderCell(screen, row, column, false, BlinkPhase{}, image.data());

  constexpr int boxSize = BoxColumns * CellWidth;
  static_assert(boxSize == BoxRows * CellHeight);
  // Size 128 gives factor 2 and margin 16. Below 48 the factor stays 1 and the margin turns
  // negative: size 32 gives -8, so the middle 32 pixels are kept and the edges cut off.
  const int factor = size >= boxSize ? size / boxSize : 1;
  const int margin = (size - boxSize * factor) / 2;
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size) * size, 0x00000000);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sourceX = (x - margin) / factor, sourceY = (y - margin) / factor;
      // The margin is tested by itself because division rounds toward zero: with factor 2, the
      // pixel just left of the box would give sourceX 0.
      if (x < margin || y < margin || sourceX >= boxSize || sourceY >= boxSize) continue;
      icon[static_cast<std::size_t>(y) * size + x] = image[static_cast<std::size_t>(sourceY) * ImageWidth + sourceX];
    }
  }
  return icon;
}

}  // namespace knoopspel

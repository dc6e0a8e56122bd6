#include "render/device_image.h"

#include <algorithm>
#include <cstring>

#include "render/text_mode_image.h"

namespace knoopspel {

namespace {

constexpr int PixelBytes = 4;

// For each image pixel (and the end), the first device pixel that shows it
// or a later one.
std::vector<int> FirstDevicePixels(const std::vector<int>& map, int imagePixels) {
  std::vector<int> first(imagePixels + 1);
  const int devicePixels = static_cast<int>(map.size());
  int at = 0;
  for (int pixel = 0; pixel <= imagePixels; ++pixel) {
    while (at < devicePixels && map[at] < pixel) ++at;
    first[pixel] = at;
  }
  return first;
}

}  // namespace

std::vector<int> DevicePixelMap(int devicePixels, int cells, int cellPixels) {
  std::vector<int> map(devicePixels);
  const int smallest = std::max(1, devicePixels / cells);
  // Cell c starts at the device pixel nearest to c / cells of the length.
  auto cellStart = [&](int cell) { return static_cast<int>((2LL * cell * devicePixels + cells) / (2LL * cells)); };
  for (int cell = 0; cell < cells; ++cell) {
    const int start = cellStart(cell), end = cellStart(cell + 1);
    for (int at = start; at < end; ++at) {
      const int inCell = at - start;
      // The device pixel's middle, in image pixels of the cell.
      const int pixel = inCell < smallest ? (2 * inCell + 1) * cellPixels / (2 * smallest) : cellPixels - 1;
      map[at] = cell * cellPixels + pixel;
    }
  }
  return map;
}

DeviceImage::DeviceImage(int width, int height)
    : width_(width), height_(height), columnOf_(DevicePixelMap(width, CellScreen::Columns, CellWidth)),
      rowOf_(DevicePixelMap(height, CellScreen::Rows, CellHeight)),
      firstColumn_(FirstDevicePixels(columnOf_, ImageWidth)), firstRow_(FirstDevicePixels(rowOf_, ImageHeight)),
      pixels_(std::make_unique<std::uint8_t[]>(PixelCount() * PixelBytes)) {}

// Each image row is scaled once; the device rows that repeat it are copies.
DeviceRectangle DeviceImage::Draw(const std::uint8_t* image, int x, int y, int width, int height) {
  const int from = firstColumn_[x], to = firstColumn_[x + width];
  const int top = firstRow_[y], bottom = firstRow_[y + height];
  const std::size_t rowBytes = std::size_t{PixelBytes} * width_;
  const std::size_t spanBytes = std::size_t{PixelBytes} * (to - from);
  for (int row = top; row < bottom; ++row) {
    std::uint8_t* line = pixels_.get() + rowBytes * row;
    if (row > top && rowOf_[row] == rowOf_[row - 1]) {
      std::memcpy(line + std::size_t{PixelBytes} * from, line - rowBytes + std::size_t{PixelBytes} * from, spanBytes);
      continue;
    }
    const std::uint8_t* source = image + std::size_t{PixelBytes} * ImageWidth * rowOf_[row];
    for (int column = from; column < to; ++column)
      std::memcpy(line + std::size_t{PixelBytes} * column, source + std::size_t{PixelBytes} * columnOf_[column],
                  PixelBytes);
  }
  return {from, top, to - from, bottom - top};
}

}  // namespace knoopspel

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
    : width_(width), height_(height), rowOf_(DevicePixelMap(height, CellScreen::Rows, CellHeight)),
      firstColumn_(FirstDevicePixels(DevicePixelMap(width, CellScreen::Columns, CellWidth), ImageWidth)),
      firstRow_(FirstDevicePixels(rowOf_, ImageHeight)),
      pixels_(std::make_unique<std::uint8_t[]>(PixelCount() * PixelBytes)) {
  for (int column = 0; column < ImageWidth; ++column) {
    const int columns = firstColumn_[column + 1] - firstColumn_[column];
    pairs_ = pairs_ && columns >= 1 && columns <= 2;
  }
}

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
    ScaleRow(image + std::size_t{PixelBytes} * ImageWidth * rowOf_[row], x, width, line);
  }
  return {from, top, to - from, bottom - top};
}

// Where every image pixel takes one or two device columns (a phone's
// scale), each is written as a pair, a second half that is not its own
// being written over by the next pixel; the last is written alone, so that
// nothing beyond the span changes. Each pixel is read once.
void DeviceImage::ScaleRow(const std::uint8_t* source, int x, int width, std::uint8_t* line) const {
  const int* firstColumn = firstColumn_.data();
  const int last = x + width - 1;
  int column = x;
  auto pixelAt = [source](int imageColumn) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, source + std::size_t{PixelBytes} * imageColumn, PixelBytes);
    return pixel;
  };
  if (pairs_) {
    for (; column < last; ++column) {
      const std::uint64_t pair = pixelAt(column) * std::uint64_t{0x100000001};
      std::memcpy(line + std::size_t{PixelBytes} * firstColumn[column], &pair, sizeof pair);
    }
  }
  for (int at = firstColumn[column]; column <= last; ++column) {
    const std::uint32_t pixel = pixelAt(column);
    for (const int end = firstColumn[column + 1]; at < end; ++at)
      std::memcpy(line + std::size_t{PixelBytes} * at, &pixel, PixelBytes);
  }
}

}  // namespace knoopspel

/*
 * Checks how a picture of 80 by 25 text cells is scaled to a device's size: first the map that
 * gives each device pixel its image pixel along one axis, then the device image drawn through two
 * such maps. The map tests cut a map back into cells with CellSpans and measure them. The drawing
 * tests number the image's pixels and take the maps as the truth, so they check the drawing and
 * not the maps.
 */
#include "render/device_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/text_mode_image.h"

namespace knoopspel {
namespace {

// Device sizes of phones and small tabs: portrait and landscape at ratio 3,
// one at 2.625, one that shrinks the image, one at a whole scale, and one
// a little larger than the image, where a cell's last pixel takes a single
// device column.
const std::vector<int> Widths = {1170, 1603, 1024, 480, 160, 1280, 760};

// The device pixels of each cell along one axis, as [first, end).
std::vector<std::pair<int, int>> CellSpans(const std::vector<int>& map, int cellPixels) {
  std::vector<std::pair<int, int>> spans;
  for (int at = 0; at < static_cast<int>(map.size()); ++at) {
    const int cell = map[at] / cellPixels;
    // A cell opens only when its number is the next one, so a map that skips a cell or steps back
    // to an earlier one fails the check below and yields no spans.
    if (cell == static_cast<int>(spans.size())) spans.emplace_back(at, at);
    EXPECT_EQ(cell, static_cast<int>(spans.size()) - 1) << "device pixel " << at << " out of order";
    if (cell != static_cast<int>(spans.size()) - 1) return {};
    spans.back().second = at + 1;
  }
  return spans;
}

TEST(DevicePixelMap, CellsAreWithinOneDevicePixelOfEachOtherAndCoverTheLength) {
  for (int width : Widths) {
    // The height is 5/8 of the width because the image is 640 by 400. Width 1170 gives height 731,
    // with cells of 14 or 15 columns and 29 or 30 rows.
    for (const auto& [length, cells, cellPixels] : {std::tuple{width, 80, 8}, std::tuple{width * 5 / 8, 25, 16}}) {
      const std::vector<int> map = DevicePixelMap(length, cells, cellPixels);
      const auto spans = CellSpans(map, cellPixels);
      ASSERT_EQ(spans.size(), (cells)) << length;
      std::set<int> sizes;
      for (const auto& [first, end] : spans) sizes.insert(end - first);
      EXPECT_LE(*sizes.rbegin() - *sizes.begin(), 1) << length;
      EXPECT_TRUE(std::is_sorted(map.begin(), map.end())) << length;
    }
  }
}

TEST(DevicePixelMap, EveryCellRepeatsItsPixelsInTheSamePattern) {
  for (int width : Widths) {
    const std::vector<int> map = DevicePixelMap(width, 80, 8);
    const auto spans = CellSpans(map, 8);
    // The size of the smaller cells. At width 1170 it is 14, so a cell of 15 columns shows the
    // same 14 image columns as the others and then its last one, 7, once more.
    const int smallest = width / 80;
    const std::vector<int> pattern(map.begin(), map.begin() + smallest);
    for (int cell = 0; cell < 80; ++cell) {
      const auto [first, end] = spans[cell];
      for (int at = first; at < end; ++at) {
        const int inCell = at - first;
        const int expected = inCell < smallest ? pattern[inCell] : 7;
        ASSERT_EQ(map[at] - cell * 8, expected) << width << ", cell " << cell;
      }
    }
  }
}

TEST(DevicePixelMap, EnlargingShowsEveryImagePixel) {
  for (int width : Widths) {
    // Widths 480 and 160 have fewer device pixels than the image has columns, so they must leave
    // some out.
    if (width < ImageWidth) continue;
    const std::vector<int> map = DevicePixelMap(width, 80, 8);
    const std::set<int> shown(map.begin(), map.end());
    EXPECT_EQ(shown.size(), (ImageWidth)) << width;
  }
}

TEST(DevicePixelMap, AWholeScaleRepeatsEveryPixelAlike) {
  const std::vector<int> map = DevicePixelMap(1280, 80, 8);
  // 1280 is twice 640: device pixels 4 and 5 both show image pixel 2.
  for (int at = 0; at < 1280; ++at) ASSERT_EQ(map[at], at / 2);
}

// An image whose every pixel differs: its index as four bytes.
std::vector<std::uint8_t> NumberedImage(std::uint32_t offset) {
  std::vector<std::uint8_t> image(ImagePixels * 4);
  for (std::size_t pixel = 0; pixel < ImagePixels; ++pixel) {
    const std::uint32_t value = static_cast<std::uint32_t>(pixel) + offset;
    // Copied in as bytes and read back the same way by PixelAt, so the machine's byte order does
    // not matter.
    std::memcpy(image.data() + pixel * 4, &value, 4);
  }
  return image;
}

std::uint32_t PixelAt(const DeviceImage& device, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, device.Pixels().data() + (static_cast<std::size_t>(y) * device.Width() + x) * 4, 4);
  return value;
}

// The device heights for Widths, in the image's proportions.
int HeightFor(int width) { return width * ImageHeight / ImageWidth; }

TEST(DeviceImage, ShowsAtEachDevicePixelTheImagePixelOfItsColumnAndRow) {
  const std::vector<std::uint8_t> image = NumberedImage(0);
  for (const int width : Widths) {
    const int height = HeightFor(width);
    DeviceImage device(width, height);
    EXPECT_EQ(device.Draw(image.data(), 0, 0, ImageWidth, ImageHeight), (DeviceRectangle{0, 0, width, height}));
    const std::vector<int> columns = DevicePixelMap(width, 80, 8), rows = DevicePixelMap(height, 25, 16);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto expected = static_cast<std::uint32_t>(rows[y] * ImageWidth + columns[x]);
        ASSERT_EQ(PixelAt(device, x, y), expected) << width << ": " << x << ", " << y;
      }
    }
  }
}

// Cells 3-5 of rows 2-3, and the last cell of the last row: a rectangle's
// edges, where a pixel drawn one column too far would show.
TEST(DeviceImage, DrawsARectangleOfCellsIntoTheirDevicePixelsAlone) {
  // The offset is larger than the image's 256000 pixels, so the two images share no value and each
  // device pixel tells which draw it came from.
  const std::vector<std::uint8_t> before = NumberedImage(0), after = NumberedImage(1000000);
  for (const int width : Widths) {
    for (const auto& [cellX, cellY, cellsWide, cellsHigh] : {std::tuple{2, 1, 3, 2}, std::tuple{79, 24, 1, 1}}) {
      const int height = HeightFor(width);
      DeviceImage device(width, height);
      device.Draw(before.data(), 0, 0, ImageWidth, ImageHeight);
      // Cells count from 0 here: {2, 1, 3, 2} starts at image pixel 16, 16 and is 24 pixels wide
      // and 32 high.
      const int x = cellX * 8, y = cellY * 16, pixelsWide = cellsWide * 8, pixelsHigh = cellsHigh * 16;
      const DeviceRectangle drawn = device.Draw(after.data(), x, y, pixelsWide, pixelsHigh);
      const std::vector<int> columns = DevicePixelMap(width, 80, 8), rows = DevicePixelMap(height, 25, 16);
      const auto inside = [](int pixel, int first, int count) { return pixel >= first && pixel < first + count; };
      for (int deviceY = 0; deviceY < height; ++deviceY) {
        for (int deviceX = 0; deviceX < width; ++deviceX) {
          const int column = columns[deviceX], row = rows[deviceY];
          const bool changed = inside(column, x, pixelsWide) && inside(row, y, pixelsHigh);
          // The rectangle returned must hold exactly the device pixels whose image pixel lies in
          // the drawn cells. A pixel written outside it fails at the value check below.
          ASSERT_EQ(changed, inside(deviceX, drawn.x, drawn.width) && inside(deviceY, drawn.y, drawn.height))
              << width << ": " << deviceX << ", " << deviceY;
          const auto expected = static_cast<std::uint32_t>(row * ImageWidth + column) + (changed ? 1000000U : 0U);
          ASSERT_EQ(PixelAt(device, deviceX, deviceY), expected) << width << ": " << deviceX << ", " << deviceY;
        }
      }
    }
  }
}

}  // namespace
}  // namespace knoopspel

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
// one at 2.625, one that shrinks the image, and one at a whole scale.
const std::vector<int> Widths = {1170, 1603, 1024, 480, 160, 1280};

// The device pixels of each cell along one axis, as [first, end).
std::vector<std::pair<int, int>> CellSpans(const std::vector<int>& map, int cellPixels) {
  std::vector<std::pair<int, int>> spans;
  for (int at = 0; at < static_cast<int>(map.size()); ++at) {
    const int cell = map[at] / cellPixels;
    if (cell == static_cast<int>(spans.size())) spans.emplace_back(at, at);
    EXPECT_EQ(cell, static_cast<int>(spans.size()) - 1) << "device pixel " << at << " out of order";
    if (cell != static_cast<int>(spans.size()) - 1) return {};
    spans.back().second = at + 1;
  }
  return spans;
}

TEST(DevicePixelMap, CellsAreWithinOneDevicePixelOfEachOtherAndCoverTheLength) {
  for (int width : Widths) {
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
    if (width < ImageWidth) continue;
    const std::vector<int> map = DevicePixelMap(width, 80, 8);
    const std::set<int> shown(map.begin(), map.end());
    EXPECT_EQ(shown.size(), (ImageWidth)) << width;
  }
}

TEST(DevicePixelMap, AWholeScaleRepeatsEveryPixelAlike) {
  const std::vector<int> map = DevicePixelMap(1280, 80, 8);
  for (int at = 0; at < 1280; ++at) ASSERT_EQ(map[at], at / 2);
}

// An image whose every pixel differs: its index as four bytes.
std::vector<std::uint8_t> NumberedImage(std::uint32_t offset) {
  std::vector<std::uint8_t> image(ImagePixels * 4);
  for (std::size_t pixel = 0; pixel < ImagePixels; ++pixel) {
    const std::uint32_t value = static_cast<std::uint32_t>(pixel) + offset;
    std::memcpy(image.data() + pixel * 4, &value, 4);
  }
  return image;
}

std::uint32_t PixelAt(const DeviceImage& device, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, device.Pixels().data() + (static_cast<std::size_t>(y) * device.Width() + x) * 4, 4);
  return value;
}

TEST(DeviceImage, ShowsAtEachDevicePixelTheImagePixelOfItsColumnAndRow) {
  DeviceImage device(1170, 731);
  const std::vector<std::uint8_t> image = NumberedImage(0);
  EXPECT_EQ(device.Draw(image.data(), 0, 0, ImageWidth, ImageHeight), (DeviceRectangle{0, 0, 1170, 731}));
  const std::vector<int> columns = DevicePixelMap(1170, 80, 8), rows = DevicePixelMap(731, 25, 16);
  for (int y = 0; y < 731; ++y) {
    for (int x = 0; x < 1170; ++x) {
      const auto expected = static_cast<std::uint32_t>(rows[y] * ImageWidth + columns[x]);
      ASSERT_EQ(PixelAt(device, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(DeviceImage, DrawsARectangleOfCellsIntoTheirDevicePixelsAlone) {
  DeviceImage device(1603, 1002);
  const std::vector<std::uint8_t> before = NumberedImage(0), after = NumberedImage(1000000);
  device.Draw(before.data(), 0, 0, ImageWidth, ImageHeight);
  // Cells 3-5 of rows 2-3.
  const DeviceRectangle drawn = device.Draw(after.data(), 2 * 8, 1 * 16, 3 * 8, 2 * 16);
  const std::vector<int> columns = DevicePixelMap(1603, 80, 8), rows = DevicePixelMap(1002, 25, 16);
  const auto inCells = [](int pixel, int first, int count) { return pixel >= first && pixel < first + count; };
  for (int y = 0; y < 1002; ++y) {
    for (int x = 0; x < 1603; ++x) {
      const int column = columns[x], row = rows[y];
      const bool inside = inCells(column, 16, 24) && inCells(row, 16, 32);
      ASSERT_EQ(inside, x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y && y < drawn.y + drawn.height)
          << x << ", " << y;
      const auto expected = static_cast<std::uint32_t>(row * ImageWidth + column) + (inside ? 1000000U : 0U);
      ASSERT_EQ(PixelAt(device, x, y), expected) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace knoopspel

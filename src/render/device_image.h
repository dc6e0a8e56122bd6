#pragma once
// The text-mode image on a screen whose pixels do not come in whole
// multiples of the image's (a phone's, say): scaled to a size in device
// pixels by repeating image pixels. Every cell is within one device pixel
// as wide and as high as the others, and every cell repeats its pixels in
// the same pattern, so that a letter looks alike in every column.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace knoopspel {

// For each of `devicePixels` along one axis, the image pixel it shows:
// `cells` cells of `cellPixels` image pixels each. A cell one device pixel
// larger than the smallest gives that pixel to its last image pixel.
std::vector<int> DevicePixelMap(int devicePixels, int cells, int cellPixels);

struct DeviceRectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DeviceRectangle&) const = default;
};

// Pixels of four bytes in any order, row by row from the top left.
class DeviceImage {
 public:
  DeviceImage(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::span<const std::uint8_t> Pixels() const { return {pixels_.get(), PixelCount() * 4}; }

  // Scales the image's rectangle (in image pixels, within the image) into
  // the device pixels that show it and returns their rectangle; the rest of
  // the device image stays as it was.
  DeviceRectangle Draw(const std::uint8_t* image, int x, int y, int width, int height);

 private:
  // Scales image pixels x to x + width - 1 of the image row at `source`
  // into the device row at `line`.
  void ScaleRow(const std::uint8_t* source, int x, int width, std::uint8_t* line) const;

  int width_;
  int height_;
  std::vector<int> rowOf_;        // the image row of each device row
  std::vector<int> firstColumn_;  // for each image column (and the end) the first device column that shows it
  std::vector<int> firstRow_;     // likewise for the rows
  // An array rather than a vector: built for size, a vector would clear
  // each of a phone's millions of bytes by a call of its own.
  std::unique_ptr<std::uint8_t[]> pixels_;
  bool pairs_ = true;  // every image column takes one or two device columns

  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
};

}  // namespace knoopspel

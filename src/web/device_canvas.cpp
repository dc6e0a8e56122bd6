// The page's canvas in device pixels, where a phone's pixels are no whole
// multiple of the screen image's: the page sizes the device image to its
// canvas, hands it the image the web console shows (in RGBA bytes) and puts
// the device pixels it drew.
#include <emscripten.h>

#include <cstdint>
#include <optional>

#include "render/device_image.h"

namespace {

std::optional<knoopspel::DeviceImage> Device;
int Drawn[4];

}  // namespace

// Makes the device image `width` x `height` and returns its RGBA bytes.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* knoopspel_device_image(int width, int height) {
  Device.emplace(width, height);
  return Device->Pixels().data();
}

// Draws the image's rectangle (x, y, width, height in image pixels) into the
// device image; returns the device pixels drawn as x, y, width, height.
extern "C" EMSCRIPTEN_KEEPALIVE const int* knoopspel_device_draw(const std::uint8_t* image, int x, int y, int width,
                                                                 int height) {
  const knoopspel::DeviceRectangle drawn = Device->Draw(image, x, y, width, height);
  Drawn[0] = drawn.x;
  Drawn[1] = drawn.y;
  Drawn[2] = drawn.width;
  Drawn[3] = drawn.height;
  return Drawn;
}

#pragma once
// Writes 0xAARRGGBB pixels as a PNG file (8-bit RGBA), for the icons and
// the pictures that the build and the tests make.
#include <cstdint>
#include <string>
#include <vector>

namespace knoopspel {

// False when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace knoopspel

#pragma once
// The program's icon: the title screen's box in small, "KNOP" in white on
// red inside a double line, drawn by the text-mode renderer from cells.
#include <cstdint>
#include <vector>

namespace knoopspel {

inline constexpr int IconSmall = 48;
inline constexpr int IconLarge = 256;

// A `size` x `size` image, 0xAARRGGBB; where the box does not reach, the
// pixels are transparent. Sizes below 48 show its middle.
std::vector<std::uint32_t> IconImage(int size);

}  // namespace knoopspel

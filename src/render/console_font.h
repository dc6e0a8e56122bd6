#pragma once
// The 8 x 16 glyphs of the console font, one per code-page-437 code: 16
// bytes a glyph, the top scan line first, the leftmost pixel in the highest
// bit. Generated at build time from the console-data package's
// default8x16.psf.gz, so that nothing is read at run time.
#include <cstdint>

namespace knoopspel {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

extern const std::uint8_t ConsoleFont[256][GlyphHeight];

}  // namespace knoopspel

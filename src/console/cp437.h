#pragma once
// Code page 437: the glyphs the screens draw with, and the translation of a
// code to what a terminal can show.
#include <cstdint>
#include <optional>
#include <string>

namespace knoopspel::cp437 {

inline constexpr char LightShade = '\xB0';         // ░
inline constexpr char MediumShade = '\xB1';        // ▒
inline constexpr char DarkShade = '\xB2';          // ▓
inline constexpr char DoubleVertical = '\xBA';     // ║
inline constexpr char DoubleTopRight = '\xBB';     // ╗
inline constexpr char DoubleBottomRight = '\xBC';  // ╝
inline constexpr char DoubleBottomLeft = '\xC8';   // ╚
inline constexpr char DoubleTopLeft = '\xC9';      // ╔
inline constexpr char DoubleHorizontal = '\xCD';   // ═

// Lines of a double-lined box `width` characters wide: "╔═…═╗", "╚═…═╝" and
// "║" at both ends with `filling` between.
inline std::string BoxTop(int width) {
  return DoubleTopLeft + std::string(width - 2, DoubleHorizontal) + DoubleTopRight;
}
inline std::string BoxBottom(int width) {
  return DoubleBottomLeft + std::string(width - 2, DoubleHorizontal) + DoubleBottomRight;
}
inline std::string BoxSide(int width, char filling = ' ') {
  return DoubleVertical + std::string(width - 2, filling) + DoubleVertical;
}

// The Unicode code point of a code 0-255.
char32_t ToUnicode(std::uint8_t code);
// A readable ASCII stand-in for terminals without UTF-8.
char ToAscii(std::uint8_t code);
// The code of a Unicode character that code page 437 has, if any (32-255).
std::optional<std::uint8_t> FromUnicode(char32_t character);
// Code point as UTF-8.
std::string Utf8(char32_t character);

}  // namespace knoopspel::cp437

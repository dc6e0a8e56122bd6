#include "console/cp437.h"

#include <string_view>

namespace knoopspel::cp437 {

namespace {

// Glyphs of codes 0-31 and 127-255; 32-126 are ASCII.
constexpr std::u32string_view Low = U"\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view High =
    U"⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(Low.size() == 32 && High.size() == 129);

// ASCII stand-ins for 127-255, in the same order.
constexpr std::string_view HighAscii =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    ".:#|++++++|+++++"
    "+++++++++++++=++"
    "+++++++++++#_|| "
    "aBrpSsutOOOdoree"
    "=+><||/~o.. n2# ";
static_assert(HighAscii.size() == 129);

}  // namespace

char32_t ToUnicode(std::uint8_t code) {
  if (code < 32) return Low[code];
  if (code < 127) return code;
  return High[code - 127];
}

char ToAscii(std::uint8_t code) {
  if (code < 32) return ' ';
  if (code < 127) return static_cast<char>(code);
  return HighAscii[code - 127];
}

std::optional<std::uint8_t> FromUnicode(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (std::size_t i = 1; i < High.size(); ++i)
    if (High[i] == character) return static_cast<std::uint8_t>(127 + i);
  return std::nullopt;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace knoopspel::cp437

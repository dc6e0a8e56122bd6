/*
 * Turns screen cells into UTF-8 and UTF-8 into code-page-437 bytes, so that rows can be compared
 * in either form, and checks the colours along a row.
 */
#include "support/screen_text.h"

#include "console/cp437.h"

namespace knoopspel::testing {

std::string RowUtf8(const CellScreen& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column)
    text += cp437::Utf8(cp437::ToUnicode(screen.At(row, column).glyph));
  return text;
}

std::string Cp437(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = utf8[i];
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Keeps the lead byte's own bits: for é, C3 A9, the length is 2, C3 & 1F is 3, and 3 << 6 | 29
    // gives E9.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += length;
    // A character with no place in the code page becomes a question mark.
    out += static_cast<char>(cp437::FromUnicode(c).value_or('?'));
  }
  return out;
}

bool RowHasColours(const CellScreen& screen, int row, int first, int last, int foreground, int background) {
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.foreground != foreground || cell.background != background) return false;
  }
  return true;
}

}  // namespace knoopspel::testing

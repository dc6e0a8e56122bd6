#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace knoopspel {
namespace {

// Code page 437's glyphs as Unicode, and the ASCII stand-ins of a terminal
// without UTF-8, for the codes the screens draw with and a few that are
// easily taken for others (the micro sign is not the Greek mu).
TEST(Cp437, NotableCodesAsUnicodeAndAsAscii) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
    char ascii;
  };
  const Case cases[] = {
      {0x41, U'A', 'A'},      {0x7E, U'~', '~'},      {0x7F, U'\u2302', '^'}, {0x80, U'\u00C7', 'C'},
      {0x9E, U'\u20A7', 'P'}, {0xB0, U'\u2591', '.'}, {0xB1, U'\u2592', ':'}, {0xB2, U'\u2593', '#'},
      {0xB3, U'\u2502', '|'}, {0xBA, U'\u2551', '|'}, {0xBB, U'\u2557', '+'}, {0xBC, U'\u255D', '+'},
      {0xBF, U'\u2510', '+'}, {0xC8, U'\u255A', '+'}, {0xC9, U'\u2554', '+'}, {0xCD, U'\u2550', '='},
      {0xDB, U'\u2588', '#'}, {0xE1, U'\u00DF', 'B'}, {0xE6, U'\u00B5', 'u'}, {0xF9, U'\u2219', '.'},
      {0xFA, U'\u00B7', '.'}, {0xFE, U'\u25A0', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(cp437::ToUnicode(c.code), c.unicode);
    EXPECT_EQ(cp437::ToAscii(c.code), c.ascii);
  }
}

// Every glyph from 32 up is one of its own: Unicode leads back to its code.
// All but 127's house: typed, it would be DEL, a terminal's Backspace.
TEST(Cp437, EachGlyphFromSpaceUpLeadsBackToItsCode) {
  EXPECT_FALSE(cp437::FromUnicode(U'\u2302').has_value());
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    const auto back = cp437::FromUnicode(cp437::ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(cp437::FromUnicode(U'\u03BC').has_value()) << "the Greek mu is not on the code page";
}

}  // namespace
}  // namespace knoopspel

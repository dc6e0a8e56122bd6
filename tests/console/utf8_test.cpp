#include "console/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace knoopspel {
namespace {

using Kind = utf8::Decoded::Kind;

utf8::Decoded Complete(char32_t character, std::size_t length) { return {Kind::Complete, length, character}; }
utf8::Decoded Incomplete(std::size_t length) { return {Kind::Incomplete, length}; }
utf8::Decoded Invalid(std::size_t length) { return {Kind::Invalid, length}; }

std::string Hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

TEST(Utf8DecodeFirst, CompleteIncompleteOrInvalid) {
  struct Case {
    std::string bytes;
    utf8::Decoded expected;
  };
  const Case cases[] = {
      {"a", Complete('a', 1)},
      {"ab", Complete('a', 1)},
      {std::string(1, '\0'), Complete(0, 1)},
      {"\x7f", Complete(0x7f, 1)},
      {"\xc3\xa9", Complete(0xe9, 2)},  // é
      {"\xc3\xa9x", Complete(0xe9, 2)},
      {"\xe2\x82\xac", Complete(0x20ac, 3)},       // €
      {"\xf0\x9f\x98\x80", Complete(0x1f600, 4)},  // an emoji
      // The edges of each length, and around the surrogates.
      {"\xc2\x80", Complete(0x80, 2)},
      {"\xdf\xbf", Complete(0x7ff, 2)},
      {"\xe0\xa0\x80", Complete(0x800, 3)},
      {"\xed\x9f\xbf", Complete(0xd7ff, 3)},
      {"\xee\x80\x80", Complete(0xe000, 3)},
      {"\xef\xbf\xbf", Complete(0xffff, 3)},
      {"\xf0\x90\x80\x80", Complete(0x10000, 4)},
      {"\xf4\x8f\xbf\xbf", Complete(0x10ffff, 4)},
      // The start of a character, which more bytes may finish.
      {"", Incomplete(0)},
      {"\xc3", Incomplete(1)},
      {"\xe0", Incomplete(1)},
      {"\xe2\x82", Incomplete(2)},
      {"\xf4", Incomplete(1)},
      {"\xf0\x9f\x98", Incomplete(3)},
      // No character: the bytes before the one that breaks it are dropped.
      {"\x80", Invalid(1)},  // a stray continuation byte
      {"\xbf\xbf", Invalid(1)},
      {"\xc0\xaf", Invalid(1)},          // overlong '/'
      {"\xc1\xbf", Invalid(1)},          // overlong U+7F
      {"\xe0\x80\xaf", Invalid(1)},      // overlong '/'
      {"\xe0\x9f\xbf", Invalid(1)},      // overlong U+7FF
      {"\xf0\x8f\xbf\xbf", Invalid(1)},  // overlong U+FFFF
      {"\xed\xa0\x80", Invalid(1)},      // the first surrogate
      {"\xed\xbf\xbf", Invalid(1)},      // the last surrogate
      {"\xf4\x90\x80\x80", Invalid(1)},  // above U+10FFFF
      {"\xf5\x80\x80\x80", Invalid(1)},
      {"\xff", Invalid(1)},
      {std::string("\xc3") + "a", Invalid(1)},
      {std::string("\xe2\x82") + "a", Invalid(2)},
      {std::string("\xf0\x9f\x98") + "a", Invalid(3)},
      {"\xe2\x82\xc3\xa9", Invalid(2)},  // a new character breaks off the one begun
      {"\xc3\x1b", Invalid(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(utf8::DecodeFirst(c.bytes), c.expected);
  }
}

// Every code point but the surrogates decodes from its encoding, and each
// part of that encoding is the start of a character still to come.
TEST(Utf8DecodeFirst, EveryCodePointAndEachOfItsBeginnings) {
  for (char32_t character = 0; character <= 0x10ffff; ++character) {
    if (character >= 0xd800 && character <= 0xdfff) continue;
    const std::string bytes = cp437::Utf8(character);
    ASSERT_EQ(utf8::DecodeFirst(bytes), Complete(character, bytes.size())) << Hex(bytes);
    for (std::size_t length = 1; length < bytes.size(); ++length)
      ASSERT_EQ(utf8::DecodeFirst(std::string_view(bytes).substr(0, length)), Incomplete(length)) << Hex(bytes);
  }
}

}  // namespace
}  // namespace knoopspel

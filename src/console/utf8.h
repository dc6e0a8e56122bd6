#pragma once
// The first character of some UTF-8 bytes, as keyboards and text input send
// them: whole, still arriving, or broken. What to do with the last two is
// the caller's choice.
#include <cstddef>
#include <string_view>

namespace knoopspel::utf8 {

struct Decoded {
  enum class Kind {
    Complete,    // `character`, in the first `length` bytes
    Incomplete,  // all `length` bytes are the start of a character that more bytes may finish
    Invalid,     // the first `length` bytes are no character and are to be dropped
  };
  Kind kind = Kind::Incomplete;
  std::size_t length = 0;
  char32_t character = 0;

  bool operator==(const Decoded&) const = default;
};

// Strict: overlong forms, surrogates, code points above U+10FFFF and stray
// continuation bytes are invalid. No bytes at all are incomplete.
Decoded DecodeFirst(std::string_view bytes);

}  // namespace knoopspel::utf8

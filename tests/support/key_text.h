#pragma once
// Keys in the tests' messages, and a scripted key's character.
#include <ostream>
#include <string>

#include "console/keys.h"

namespace knoopspel {

// How a failed check shows a key: 'a', char 130, scan 59 or no key.
inline void PrintTo(const Key& key, std::ostream* out) {
  if (key.IsNone()) {
    *out << "no key";
  } else if (key.IsExtended()) {
    *out << "scan " << int{key.Code()};
  } else if (key.Code() >= 0x20 && key.Code() < 0x7f) {
    *out << '\'' << static_cast<char>(key.Code()) << '\'';
  } else {
    *out << "char " << int{key.Code()};
  }
}

namespace testing {

inline Key CharKey(char character) { return Key::Character(static_cast<std::uint8_t>(character)); }

}  // namespace testing

}  // namespace knoopspel

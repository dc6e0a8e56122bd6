#include "console/utf8.h"

#include <cstdint>

namespace knoopspel::utf8 {

namespace {

using Kind = Decoded::Kind;

// The bytes allowed after the lead byte. Narrowing the second byte's range
// rules out overlong forms, surrogates and code points above U+10FFFF.
struct Following {
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xbf;
};

Following AfterLead(std::uint8_t lead) {
  switch (lead) {
    case 0xe0: return {0xa0, 0xbf};
    case 0xed: return {0x80, 0x9f};
    case 0xf0: return {0x90, 0xbf};
    case 0xf4: return {0x80, 0x8f};
    default: return {};
  }
}

}  // namespace

Decoded DecodeFirst(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {Kind::Complete, 1, lead};
  std::size_t length = 0;
  char32_t character = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, character = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, character = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, character = lead & 0x07;
  } else {
    return {Kind::Invalid, 1};
  }
  Following allowed = AfterLead(lead);
  for (std::size_t at = 1; at < length; ++at) {
    if (at == bytes.size()) return {Kind::Incomplete, at};
    const auto next = static_cast<std::uint8_t>(bytes[at]);
    if (next < allowed.low || next > allowed.high) return {Kind::Invalid, at};
    character = (character << 6) | (next & 0x3f);
    allowed = {};
  }
  return {Kind::Complete, length, character};
}

}  // namespace knoopspel::utf8

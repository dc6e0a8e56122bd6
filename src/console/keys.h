#pragma once
// A key as the screens read it: none, one character (a code-page-437 code,
// control characters included), or an extended key, which the PC hands over
// as a zero byte followed by its scan code.
#include <cstdint>

namespace knoopspel {

class Key {
 public:
  constexpr Key() = default;  // no key
  static constexpr Key Character(std::uint8_t code) { return {Kind::Character, code}; }
  static constexpr Key Extended(std::uint8_t scanCode) { return {Kind::Extended, scanCode}; }

  constexpr bool IsNone() const { return kind_ == Kind::NoKey; }
  constexpr bool IsCharacter() const { return kind_ == Kind::Character; }
  constexpr bool IsExtended() const { return kind_ == Kind::Extended; }
  // A character's code or an extended key's scan code; 0 for no key.
  constexpr std::uint8_t Code() const { return code_; }
  // The key as one signed number, as the answer field reads it: a
  // character's code, minus an extended key's scan code (F1 is -59), 0 for
  // no key.
  constexpr int Number() const { return IsExtended() ? -static_cast<int>(code_) : code_; }

  constexpr bool operator==(const Key&) const = default;

 private:
  enum class Kind : std::uint8_t { NoKey, Character, Extended };
  constexpr Key(Kind kind, std::uint8_t code) : kind_(kind), code_(code) {}

  Kind kind_ = Kind::NoKey;
  std::uint8_t code_ = 0;
};

// The keys the screens and the game act on.
namespace keys {

inline constexpr Key Backspace = Key::Character(8);
inline constexpr Key Tab = Key::Character(9);
inline constexpr Key Enter = Key::Character(13);
inline constexpr Key CtrlY = Key::Character(25);
inline constexpr Key Escape = Key::Character(27);

inline constexpr Key ShiftTab = Key::Extended(15);
inline constexpr Key F1 = Key::Extended(59);  // F2..F10 follow: 60..68
inline constexpr Key F10 = Key::Extended(68);
inline constexpr Key Home = Key::Extended(71);
inline constexpr Key Up = Key::Extended(72);
inline constexpr Key PageUp = Key::Extended(73);
inline constexpr Key Left = Key::Extended(75);
inline constexpr Key Right = Key::Extended(77);
inline constexpr Key End = Key::Extended(79);
inline constexpr Key Down = Key::Extended(80);
inline constexpr Key PageDown = Key::Extended(81);
inline constexpr Key Insert = Key::Extended(82);
inline constexpr Key Delete = Key::Extended(83);
inline constexpr Key F11 = Key::Extended(133);
inline constexpr Key F12 = Key::Extended(134);
// A complete escape sequence that no table names, a character the screen
// cannot show: read as one key that no screen accepts.
inline constexpr Key Unknown = Key::Extended(255);

}  // namespace keys

}  // namespace knoopspel

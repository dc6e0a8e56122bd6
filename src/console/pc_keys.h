#pragma once
// The PC's key codes, in one place: the keys that have no character of
// their own, with Shift, Ctrl and Alt, and Alt or Ctrl with a character.
// Each front end only names the key its event stands for and asks here.
#include <cstdint>
#include <optional>

#include "console/keys.h"

namespace knoopspel {

enum class NamedKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Tab,  // with Shift, the back tab
  Enter,
  Escape,
  Backspace,
};

// F1 for 1 ... F12 for 12.
constexpr NamedKey FunctionKey(int number) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1);
}

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The PC's key for a named key held with `modifiers`. Alt wins over Ctrl,
// Ctrl over Shift. Shift leaves the cursor and editing keys as they are;
// Enter, ESC and Backspace are their characters whatever is held.
Key PcKey(NamedKey key, KeyModifiers modifiers = {});

// Alt with a character: the scan code of the PC key it is on, for the
// letters (either case), the digits, "-" and "="; nothing for the others.
std::optional<Key> AltCharacterKey(char character);

// Ctrl with a letter (either case): its control character, Ctrl+A 1 ...
// Ctrl+Z 26; nothing for the others.
std::optional<Key> CtrlCharacterKey(char character);

}  // namespace knoopspel

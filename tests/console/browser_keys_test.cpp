#include "console/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "support/key_text.h"

namespace knoopspel {
namespace {

constexpr KeyModifiers None{}, Shift{true, false, false}, Ctrl{false, true, false}, Alt{false, false, true},
    AltGr{false, true, true};

// KeyboardEvent.key names and what is held, as named keys of the PC table
// or characters of code page 437.
TEST(KeyFromBrowser, NamesAndCharacters) {
  struct Case {
    std::string name;
    KeyModifiers held;
    Key expected;
  };
  const Case cases[] = {
      {"a", None, Key::Character('a')},
      {"A", Shift, Key::Character('A')},
      {" ", None, Key::Character(' ')},
      {"\xC3\xA9", None, Key::Character(130)},       // é
      {"\xC3\x9F", None, Key::Character(225)},       // ß
      {"\xE2\x96\x93", None, Key::Character(0xB2)},  // ▓
      {"Enter", None, PcKey(NamedKey::Enter)},
      {"Enter", Ctrl, PcKey(NamedKey::Enter, Ctrl)},
      {"Backspace", None, PcKey(NamedKey::Backspace)},
      {"Tab", None, PcKey(NamedKey::Tab)},
      {"Tab", Shift, PcKey(NamedKey::Tab, Shift)},
      {"Tab", Ctrl, PcKey(NamedKey::Tab, Ctrl)},
      {"Escape", None, PcKey(NamedKey::Escape)},
      {"F1", None, PcKey(NamedKey::F1)},
      {"F10", None, PcKey(NamedKey::F10)},
      {"F1", Shift, PcKey(NamedKey::F1, Shift)},
      {"F2", Ctrl, PcKey(NamedKey::F2, Ctrl)},
      {"F3", Alt, PcKey(NamedKey::F3, Alt)},
      {"F11", None, PcKey(NamedKey::F11)},
      {"F12", Shift, PcKey(NamedKey::F12, Shift)},
      {"ArrowLeft", None, PcKey(NamedKey::Left)},
      {"ArrowRight", Shift, PcKey(NamedKey::Right, Shift)},
      {"ArrowLeft", Ctrl, PcKey(NamedKey::Left, Ctrl)},
      {"ArrowUp", Alt, PcKey(NamedKey::Up, Alt)},
      {"ArrowDown", Ctrl, PcKey(NamedKey::Down, Ctrl)},
      {"Home", None, PcKey(NamedKey::Home)},
      {"End", Ctrl, PcKey(NamedKey::End, Ctrl)},
      {"PageUp", None, PcKey(NamedKey::PageUp)},
      {"PageDown", Alt, PcKey(NamedKey::PageDown, Alt)},
      {"Insert", None, PcKey(NamedKey::Insert)},
      {"Delete", Ctrl, PcKey(NamedKey::Delete, Ctrl)},
      {"y", Ctrl, CtrlCharacterKey('y').value()},
      {"Y", KeyModifiers{true, true, false}, CtrlCharacterKey('y').value()},
      {"1", Ctrl, Key{}},
      {"q", Alt, AltCharacterKey('q').value()},
      {"L", KeyModifiers{true, false, true}, AltCharacterKey('l').value()},
      {"1", Alt, AltCharacterKey('1').value()},
      {"-", Alt, AltCharacterKey('-').value()},
      {".", Alt, Key{}},
      // AltGr comes as Ctrl and Alt: it types characters, and leaves the
      // named keys as they are.
      {"@", AltGr, Key::Character('@')},
      {"F1", AltGr, PcKey(NamedKey::F1)},
      {"F1", KeyModifiers{true, true, true}, PcKey(NamedKey::F1, Shift)},
      // No key of the game's.
      {"\xE2\x82\xAC", AltGr, Key{}},     // €: not in code page 437
      {"\xF0\x9F\x98\x80", None, Key{}},  // an emoji
      {"Shift", Shift, Key{}},
      {"Dead", None, Key{}},
      {"Unidentified", None, Key{}},
      {"F13", None, Key{}},
      {"", None, Key{}},
      {"ab", None, Key{}},
      {"\xC3", None, Key{}},       // a character cut short
      {"\xC3\xA9x", None, Key{}},  // more than one character
      {"\xC0\xAF", None, Key{}},   // an overlong '/' is no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.held.shift ? " shift" : "") + (c.held.ctrl ? " ctrl" : "") + (c.held.alt ? " alt" : ""));
    EXPECT_EQ(KeyFromBrowser(c.name, c.held), c.expected);
  }
}

}  // namespace
}  // namespace knoopspel

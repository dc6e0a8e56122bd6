#include "window/window_keys.h"

#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/utf8.h"

namespace knoopspel {

namespace {

// SDL's keys that the PC key table names.
constexpr std::pair<SDL_Keycode, NamedKey> NamedKeys[] = {
    {SDLK_F1, NamedKey::F1},
    {SDLK_F2, NamedKey::F2},
    {SDLK_F3, NamedKey::F3},
    {SDLK_F4, NamedKey::F4},
    {SDLK_F5, NamedKey::F5},
    {SDLK_F6, NamedKey::F6},
    {SDLK_F7, NamedKey::F7},
    {SDLK_F8, NamedKey::F8},
    {SDLK_F9, NamedKey::F9},
    {SDLK_F10, NamedKey::F10},
    {SDLK_F11, NamedKey::F11},
    {SDLK_F12, NamedKey::F12},
    {SDLK_UP, NamedKey::Up},
    {SDLK_DOWN, NamedKey::Down},
    {SDLK_RIGHT, NamedKey::Right},
    {SDLK_LEFT, NamedKey::Left},
    {SDLK_HOME, NamedKey::Home},
    {SDLK_END, NamedKey::End},
    {SDLK_PAGEUP, NamedKey::PageUp},
    {SDLK_PAGEDOWN, NamedKey::PageDown},
    {SDLK_INSERT, NamedKey::Insert},
    {SDLK_DELETE, NamedKey::Delete},
    {SDLK_TAB, NamedKey::Tab},
    {SDLK_RETURN, NamedKey::Enter},
    {SDLK_KP_ENTER, NamedKey::Enter},
    {SDLK_ESCAPE, NamedKey::Escape},
    {SDLK_BACKSPACE, NamedKey::Backspace},
};

// The keypad without Num Lock: the navigation key printed under the digit.
constexpr SDL_Keycode KeypadKeys[][2] = {
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_8, SDLK_UP},          {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},  {SDLK_KP_1, SDLK_END},         {SDLK_KP_2, SDLK_DOWN},   {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

WindowKey Pressed(Key key) { return WindowKey{WindowKey::Kind::Key, key}; }

// The character of an SDL key code, for the keys that have one in ASCII.
char AsciiOf(SDL_Keycode key) { return key > 0 && key < 128 ? static_cast<char>(key) : '\0'; }

}  // namespace

WindowKey KeyFromSdl(SDL_Keycode key, unsigned modifiers) {
  // AltGr types characters; it is not Alt.
  const KeyModifiers held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0,
                          (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0};

  if (!(modifiers & KMOD_NUM))
    for (const auto& [keypad, navigation] : KeypadKeys)
      if (key == keypad) key = navigation;

  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && held.alt) return WindowKey{WindowKey::Kind::ToggleFullScreen};
  for (const auto& [sdlKey, named] : NamedKeys)
    if (sdlKey == key) return Pressed(PcKey(named, held));

  if (held.alt) {
    // The text SDL sends for the same press is not typed, whether or not
    // the character has an Alt code.
    const std::optional<Key> altKey = AltCharacterKey(AsciiOf(key));
    return WindowKey{altKey ? WindowKey::Kind::Key : WindowKey::Kind::None, altKey.value_or(Key{}), true};
  }
  if (held.ctrl && key == SDLK_c) return WindowKey{WindowKey::Kind::Interrupt};
  if (const std::optional<Key> ctrlKey = CtrlCharacterKey(AsciiOf(key)); held.ctrl && ctrlKey) return Pressed(*ctrlKey);
  return WindowKey{};
}

std::vector<Key> KeysFromText(const char* text) {
  std::vector<Key> result;
  for (std::string_view rest = text; !rest.empty();) {
    const utf8::Decoded decoded = utf8::DecodeFirst(rest);
    rest.remove_prefix(decoded.length);
    // The text is whole: what is broken or cut short is dropped.
    if (decoded.kind != utf8::Decoded::Kind::Complete) continue;
    if (const auto code = cp437::FromUnicode(decoded.character)) result.push_back(Key::Character(*code));
  }
  return result;
}

}  // namespace knoopspel

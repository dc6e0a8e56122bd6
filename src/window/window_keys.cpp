#include "window/window_keys.h"

#include <SDL_keyboard.h>

#include <cstdint>
#include <cstring>

#include "console/cp437.h"
#include "console/keys.h"

namespace knoopspel {

namespace {

// Scan codes of a key that has no character: plain (also with Shift), with
// Ctrl, with Alt.
struct Extended {
  SDL_Keycode key;
  std::uint8_t plain, ctrl, alt;
};

constexpr Extended NavigationKeys[] = {
    {SDLK_LEFT, keys::Left, 115, 155},     {SDLK_RIGHT, keys::Right, 116, 157},
    {SDLK_UP, keys::Up, 141, 152},         {SDLK_DOWN, keys::Down, 145, 160},
    {SDLK_HOME, keys::Home, 119, 151},     {SDLK_END, keys::End, 117, 159},
    {SDLK_PAGEUP, keys::PageUp, 132, 153}, {SDLK_PAGEDOWN, keys::PageDown, 118, 161},
    {SDLK_INSERT, keys::Insert, 146, 162}, {SDLK_DELETE, keys::Delete, 147, 163},
};

// The keypad without Num Lock: the navigation key printed under the digit.
constexpr SDL_Keycode KeypadKeys[][2] = {
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_8, SDLK_UP},          {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},  {SDLK_KP_1, SDLK_END},         {SDLK_KP_2, SDLK_DOWN},   {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Alt + a character: the PC's scan code of the key it is on.
constexpr const char* AltRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr std::uint8_t AltRowStarts[] = {16, 30, 44};

int AltCharacterCode(SDL_Keycode key) {
  for (int row = 0; row < 3; ++row) {
    const char* place = key > 0 && key < 128 ? std::strchr(AltRows[row], static_cast<int>(key)) : nullptr;
    if (place != nullptr) return AltRowStarts[row] + static_cast<int>(place - AltRows[row]);
  }
  if (key >= SDLK_1 && key <= SDLK_9) return 120 + static_cast<int>(key - SDLK_1);
  if (key == SDLK_0) return 129;
  if (key == SDLK_MINUS) return 130;
  if (key == SDLK_EQUALS) return 131;
  return 0;
}

WindowKey Plain(char code) { return WindowKey{WindowKey::Kind::Key, std::string(1, code)}; }
WindowKey Ext(std::uint8_t scanCode) { return WindowKey{WindowKey::Kind::Key, keys::Extended(scanCode)}; }

}  // namespace

WindowKey KeyFromSdl(SDL_Keycode key, unsigned modifiers) {
  const bool shift = modifiers & KMOD_SHIFT;
  const bool ctrl = modifiers & KMOD_CTRL;
  // AltGr types characters; it is not Alt.
  const bool alt = (modifiers & KMOD_ALT) && !(modifiers & KMOD_MODE);

  if (!(modifiers & KMOD_NUM))
    for (const auto& [keypad, navigation] : KeypadKeys)
      if (key == keypad) key = navigation;

  if (key >= SDLK_F1 && key <= SDLK_F10) {
    const int n = static_cast<int>(key - SDLK_F1);
    return Ext(static_cast<std::uint8_t>((alt ? 104 : ctrl ? 94 : shift ? 84 : keys::F1) + n));
  }
  if (key == SDLK_F11 || key == SDLK_F12) {
    const int n = key == SDLK_F12 ? 1 : 0;
    return Ext(static_cast<std::uint8_t>((alt ? 139 : ctrl ? 137 : shift ? 135 : keys::F11) + n));
  }
  for (const Extended& e : NavigationKeys)
    if (e.key == key) return Ext(alt ? e.alt : ctrl ? e.ctrl : e.plain);

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return WindowKey{WindowKey::Kind::ToggleFullScreen, ""};
      return Plain(keys::Enter);
    case SDLK_ESCAPE: return Plain(keys::Escape);
    case SDLK_BACKSPACE: return Plain(keys::Backspace);
    case SDLK_TAB:
      if (alt) return Ext(165);
      if (ctrl) return Ext(148);
      if (shift) return Ext(keys::ShiftTab);
      return Plain(keys::Tab);
    default: break;
  }

  if (alt) {
    if (const int code = AltCharacterCode(key)) {
      WindowKey result = Ext(static_cast<std::uint8_t>(code));
      result.swallowsText = true;
      return result;
    }
    return WindowKey{WindowKey::Kind::None, "", true};
  }
  if (ctrl && key >= SDLK_a && key <= SDLK_z) {
    if (key == SDLK_c) return WindowKey{WindowKey::Kind::Interrupt, ""};
    return Plain(static_cast<char>(key - SDLK_a + 1));
  }
  return WindowKey{};
}

std::vector<std::string> KeysFromText(const char* utf8) {
  std::vector<std::string> result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  while (*bytes != 0) {
    char32_t character = *bytes;
    int following = 0;
    if (character >= 0xF0) {
      character &= 0x07;
      following = 3;
    } else if (character >= 0xE0) {
      character &= 0x0F;
      following = 2;
    } else if (character >= 0xC0) {
      character &= 0x1F;
      following = 1;
    } else if (character >= 0x80) {
      ++bytes;  // a stray continuation byte
      continue;
    }
    ++bytes;
    for (; following > 0 && (*bytes & 0xC0) == 0x80; --following) character = (character << 6) | (*bytes++ & 0x3F);
    if (following != 0) continue;
    if (const auto code = cp437::FromUnicode(character)) result.emplace_back(1, static_cast<char>(*code));
  }
  return result;
}

}  // namespace knoopspel

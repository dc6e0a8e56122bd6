#pragma once
// SDL's key events as the keys the screens read (keys.h): characters come
// from text input, so that every keyboard layout types what is on its keys;
// the keys without a character become the PC's codes and extended keys,
// with Shift, Ctrl and Alt (Alt wins over Ctrl, Ctrl over Shift).
#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace knoopspel {

struct WindowKey {
  enum class Kind {
    None,              // no key of the game (a letter: it comes as text)
    Key,               // `key` is for the screens
    Interrupt,         // Ctrl+C: the program ends, as in the terminal
    ToggleFullScreen,  // Alt+Enter
  };
  Kind kind = Kind::None;
  std::string key;
  // An Alt+character key: the text SDL sends for the same press is not typed.
  bool swallowsText = false;
};

// A key press with SDL's key code and modifier state.
WindowKey KeyFromSdl(SDL_Keycode key, unsigned modifiers);

// Text input (UTF-8) as one key per character that code page 437 has; the
// others are dropped.
std::vector<std::string> KeysFromText(const char* utf8);

}  // namespace knoopspel

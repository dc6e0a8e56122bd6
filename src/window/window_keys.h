#pragma once
// SDL's key events as the keys the screens read: characters come from text
// input, so that every keyboard layout types what is on its keys; the keys
// without a character are named, with Shift, Ctrl and Alt, and the PC key
// table (console/pc_keys.h) gives their codes.
#include <SDL_keycode.h>

#include <vector>

#include "console/keys.h"

namespace knoopspel {

struct WindowKey {
  enum class Kind {
    None,              // no key of the game (a letter: it comes as text)
    Key,               // `key` is for the screens
    Interrupt,         // Ctrl+C: the program ends, as in the terminal
    ToggleFullScreen,  // Alt+Enter
  };
  Kind kind = Kind::None;
  Key key{};
  // An Alt+character key: the text SDL sends for the same press is not typed.
  bool swallowsText = false;
};

// A key press with SDL's key code and modifier state.
WindowKey KeyFromSdl(SDL_Keycode key, unsigned modifiers);

// Text input (UTF-8) as one key per character that code page 437 has; the
// others are dropped.
std::vector<Key> KeysFromText(const char* text);

}  // namespace knoopspel

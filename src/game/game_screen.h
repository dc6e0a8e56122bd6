#pragma once
// Places on the game screen and small writing helpers that the game's
// parts share.
#include <string>

#include "console/console.h"
#include "game/game_colours.h"

namespace knoopspel {

inline constexpr int PrefixRow = 9;   // the prefix and the dots
inline constexpr int SuffixRow = 11;  // the dots and the suffix
inline constexpr int FieldRow = 17;   // the answer field

inline void SetColours(Console& console, ColourPair colours) {
  console.SetColour(colours.foreground, colours.background);
}

// Letters a-z become A-Z; everything else stays as it is.
inline std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace knoopspel

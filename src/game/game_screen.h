#pragma once
// Places on the game screen and small writing helpers that the game's
// parts share; the title screen centres its box the same way.
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/game_colours.h"

namespace knoopspel {

inline constexpr int PrefixRow = 9;    // the prefix and the dots
inline constexpr int SuffixRow = 11;   // the dots and the suffix
inline constexpr int FieldRow = 17;    // the answer field
inline constexpr int CounterRow = 21;  // the pair number and the clock

// The screen's middle lies between columns 40 and 41: a centred text of
// `width` characters puts (width + 1) / 2 of them left of CentreColumn.
inline constexpr int CentreColumn = 41;
constexpr int CentredColumn(int width) { return CentreColumn - (width + 1) / 2; }

// Writes code-page-437 text centred on the row, cursor hidden.
inline void WriteCentred(Console& console, int row, std::string_view text) {
  WriteAt(console, row, CentredColumn(static_cast<int>(text.size())), text);
}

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

#pragma once
// The colour pairs the game screen shares between its frame, its word box,
// its counters and its messages.
#include "console/colours.h"
#include "console/mono_display.h"

namespace knoopspel {

struct ColourPair {
  int foreground;
  int background;
};

// The banner, the answer field and the messages: the reverse video of black
// on light grey, on both kinds of display.
inline constexpr ColourPair ReverseColours{colour::Black, colour::LightGrey};
// The pair counter and the clock on row 21, on both kinds of display.
inline constexpr ColourPair CounterColours{colour::Yellow, colour::Black};

// The funnel, the message slot and a revealed word in the field.
inline ColourPair FunnelColours() {
  return MonoDisplay ? ColourPair{colour::White, colour::Black} : ColourPair{colour::White, colour::Blue};
}
// The word box and the words in it.
inline ColourPair BoxColours() {
  return MonoDisplay ? ColourPair{colour::Black, colour::LightGrey} : ColourPair{colour::White, colour::Red};
}

}  // namespace knoopspel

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

// The funnel, the message slot and a revealed word in the field.
inline ColourPair FunnelColours() {
  return MonoDisplay ? ColourPair{colour::White, colour::Black} : ColourPair{colour::White, colour::Blue};
}
// The word box and the words in it.
inline ColourPair BoxColours() {
  return MonoDisplay ? ColourPair{colour::Black, colour::LightGrey} : ColourPair{colour::White, colour::Red};
}

}  // namespace knoopspel

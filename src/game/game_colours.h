#pragma once
// The colour pairs the game screen shares between its frame, its word box,
// its counters and its messages.

namespace knoopspel {

struct ColourPair {
  int foreground;
  int background;
};

// The funnel, the message slot and a revealed word in the field.
inline ColourPair FunnelColours(bool MonoDisplay) { return MonoDisplay ? ColourPair{15, 0} : ColourPair{15, 1}; }
// The word box and the words in it.
inline ColourPair BoxColours(bool MonoDisplay) { return MonoDisplay ? ColourPair{0, 7} : ColourPair{15, 4}; }

}  // namespace knoopspel

#pragma once
// The answer field: a one-line editor of fixed width at a fixed place on the
// screen. It keeps the game clock running while it waits for keys and ends
// on Enter, ESC or one of the extra exit keys the caller enables.
#include <string>

#include "console/console.h"
#include "game/game_clock.h"

namespace knoopspel {

// Extra exit keys, bits of exitKeyMask: bit n (n = 0-9) is the function key
// F(n + 1).
inline constexpr int ExitOnF1 = 1;
inline constexpr int ExitOnUpDown = 1024;
inline constexpr int ExitOnPageUpDown = 2048;
inline constexpr int ExitOnTab = 4096;

// Edits text in a field of width cells at (row, column) in the colours in
// effect, until Enter, ESC or a key enabled by exitKeyMask. On return text is
// blank-padded to at least width characters and exitKey holds the key that
// ended the input as its signed number (Key::Number: 13, 27, -59 for F1...).
void EnterAnswer(Console& console, GameClock& clock, int row, int column, int width, std::string& text, int& exitKey,
                 int exitKeyMask);

// The game's field: black on light grey, ending on Enter, ESC or F1.
void AskAnswer(Console& console, GameClock& clock, std::string& text, int row, int column, int width, int& exitKey);

}  // namespace knoopspel

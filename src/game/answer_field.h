#pragma once
// The answer field: a one-line editor of fixed width at a fixed place on the
// screen. It keeps the game clock running while it waits for keys and ends
// on Enter, ESC or one of the extra exit keys the caller enables.
#include <string>

#include "console/console.h"
#include "game/game_clock.h"

namespace knoopspel {

// Extra exit keys, bits of ExitKeyMask: bit n (n = 0-9) is the function key
// F(n + 1).
inline constexpr int ExitOnF1 = 1;
inline constexpr int ExitOnUpDown = 1024;
inline constexpr int ExitOnPageUpDown = 2048;
inline constexpr int ExitOnTab = 4096;

// A key as one signed number: a character's code 1-255, minus the scan code
// of an extended key, 0 for no key.
int KeyCode(const std::string& key);

// Edits Text in a field of Width cells at (Row, Column) in the colours in
// effect, until Enter, ESC or a key enabled by ExitKeyMask. On return Text is
// blank-padded to at least Width characters and ExitKey holds the code of
// the key that ended the input.
void EnterAnswer(Console& console, GameClock& clock, int Row, int Column, int Width, std::string& Text,
                 int& ExitKey, int ExitKeyMask);

// The game's field: black on light grey, ending on Enter, ESC or F1.
void AskAnswer(Console& console, GameClock& clock, std::string& Text, int Row, int Column, int Width,
               int& ExitKey);

}  // namespace knoopspel

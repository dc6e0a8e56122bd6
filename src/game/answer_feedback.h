#pragma once
// What follows an answer: a reveal after F1, the effect of a right answer and
// that of a wrong one. Each changes the word box, the field or the message
// slot, queues a short tone signal and pauses. None reads the keyboard, so
// keys typed meanwhile stay waiting.
#include <string>

#include "console/console.h"
#include "game/game_clock.h"

namespace knoopspel {

// Shows the word in the field and in both words, then adds 50 penalty
// seconds instead of the time the reveal takes.
void ShowReveal(Console& console, GameClock& clock, const std::string& commonPart, int wordColumn);
// Completes both words, shows " GOED! " for about 2.5 seconds of clock time.
void ShowCorrect(Console& console, GameClock& clock, const std::string& commonPart, int wordColumn);
// Shows " FOUT! " for about 2.5 seconds of clock time.
void ShowWrong(Console& console, GameClock& clock);

}  // namespace knoopspel

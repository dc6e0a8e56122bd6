#include "game/answer_feedback.h"

#include <initializer_list>

#include "console/cp437.h"
#include "game/game_colours.h"
#include "game/game_frame.h"
#include "game/game_screen.h"

namespace knoopspel {

namespace {

constexpr double RevealPause = 0.9;  // seconds
constexpr int RevealPenalty = 50;    // seconds

struct Note {
  double frequency;
  double ticks;
};

void Play(Console& console, std::initializer_list<Note> signal) {
  for (const Note& note : signal) console.Tone(note.frequency, note.ticks);
}

// Puts the common part in place of the dots in both words.
void CompleteWords(Console& console, const std::string& commonPart, int wordColumn) {
  SetColours(console, BoxColours());
  WriteAt(console, PrefixRow, wordColumn, commonPart);
  WriteAt(console, SuffixRow, wordColumn, commonPart);
}

void ShowMessage(Console& console, const char* message) {
  SetColours(console, ReverseColours);
  WriteCentred(console, MessageRow, message);
}

void RestoreMessageSlot(Console& console) {
  SetColours(console, FunnelColours());
  WriteAt(console, MessageRow, MessageSlotColumn, std::string(MessageSlotWidth, cp437::MediumShade));
}

}  // namespace

void ShowReveal(Console& console, GameClock& clock, const std::string& commonPart, int wordColumn) {
  SetColours(console, FunnelColours());
  WriteAt(console, FieldRow, wordColumn, UpperCase(commonPart));
  CompleteWords(console, commonPart, wordColumn);
  Play(console, {{200, 2}, {150, 2}, {100, 2}, {70, 2}, {50, 2}});
  console.Wait(RevealPause);
  clock.AddPenalty(RevealPenalty);
}

void ShowCorrect(Console& console, GameClock& clock, const std::string& commonPart, int wordColumn) {
  CompleteWords(console, commonPart, wordColumn);
  ShowMessage(console, " GOED! ");
  Play(console, {{500, 2}, {800, 2}, {500, 2}, {800, 2}, {500, 2}});
  clock.WaitWithClock();
  RestoreMessageSlot(console);
}

void ShowWrong(Console& console, GameClock& clock) {
  ShowMessage(console, " FOUT! ");
  Play(console, {{100, 10}});
  clock.WaitWithClock();
  RestoreMessageSlot(console);
}

}  // namespace knoopspel

/*
 * Runs the screens in order on one console; InitScreen goes first, since it sets the display kind
 * the title screen's colours depend on.
 */
#include "shell/main_flow.h"

#include "console/colours.h"
#include "game/game_flow.h"
#include "screens/main_menu.h"
#include "screens/title_screen.h"
#include "shell/init_screen.h"
#include "words/word_table.h"

namespace knoopspel {

void RunProgram(Console& console, const DailyPuzzle* daily) {
  InitScreen(console);
  ShowTitle(console);
  WordTable words;
  LoadWords(words);
  MainMenu(console, words, daily);
  console.SetColour(colour::LightGrey, colour::Black);
  console.ClearScreen();
  // Tones still queued would be dropped with the speaker.
  console.DrainTones();
}

}  // namespace knoopspel

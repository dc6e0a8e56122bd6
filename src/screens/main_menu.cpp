/*
 * Runs the menu as a loop: draw the page, drop waiting keys, read a choice, run the game or the
 * instructions, and draw again. The shade rows are drawn separately: they must already be on the
 * screen at the first pass, and are put back after a game, together with a full clear.
 */
#include "screens/main_menu.h"

#include <string>

#include "console/beep.h"
#include "console/colours.h"
#include "console/keys.h"
#include "game/game_flow.h"
#include "screens/instructions_screen.h"
#include "screens/shade_lines.h"

namespace knoopspel {

namespace {

// 9 + 46 + 24 characters make 79, as wide as the rows blanked below.
const std::string BannerLine = "KNOOPSPEL" + std::string(46, ' ') + "Zoek het gedeelde woord!";

void DrawMenu(Console& console) {
  console.SetColour(colour::LightGrey, colour::Black);
  WriteAt(console, 1, 1, BannerLine);

  console.SetColour(colour::White, colour::Black);
  // Stops short of rows 2-4 and 21-23, so the shade rows survive each redraw.
  for (int row = 5; row <= 20; ++row) WriteAt(console, row, 1, std::string(79, ' '));
  WriteAt(console, 24, 2, std::string(78, ' '));

  WriteAt(console, 9, 35, "HOOFDMENU");
  WriteAt(console, 12, 30, "1. Knoopspel spelen");
  WriteAt(console, 13, 30, "2. Instrukties");
  WriteAt(console, 14, 30, "9. Einde programma");
  WriteAt(console, 17, 33, "Maak Uw keuze");
}

constexpr Key Play = Key::Character('1');
constexpr Key Instructions = Key::Character('2');
constexpr Key Leave = Key::Character('9');

// Waits for "1", "2" or "9"; beeps at every other key.
Key ReadChoice(Console& console) {
  for (;;) {
    const Key key = console.ReadKey();
    if (key == Play || key == Instructions || key == Leave) return key;
    // ReadKey can return without a key; that is no wrong choice, so no beep.
    if (!key.IsNone()) Beep(console);
  }
}

void RedrawAfterGame(Console& console) {
  console.SetColour(colour::LightGrey, colour::Black);
  console.ClearScreen();
  DrawTopShadeRows(console);
  DrawBottomShadeRows(console);
}

}  // namespace

void MainMenu(Console& console, const WordTable& words, const DailyPuzzle* daily) {
  for (;;) {
    DrawMenu(console);
    // A key typed during a game must not count as a menu choice.
    DiscardWaitingKeys(console);
    const Key choice = ReadChoice(console);
    if (choice == Leave) return;
    if (choice == Play) {
      PlayGame(console, words, daily);
      RedrawAfterGame(console);
    } else {
      ShowInstructions(console);
    }
  }
}

}  // namespace knoopspel

#include "screens/main_menu.h"

#include <string>

#include "game/game_flow.h"
#include "screens/instructions_screen.h"
#include "screens/shade_lines.h"
#include "shell/beep.h"

namespace knoopspel {

namespace {

const std::string BannerLine = "KNOOPSPEL" + std::string(46, ' ') + "Zoek het gedeelde woord!";

void DrawMenu(Console& console) {
  console.SetColour(7, 0);
  console.PositionCursor(1, 1, false);
  console.WriteText(BannerLine);

  console.SetColour(15, 0);
  for (int row = 5; row <= 20; ++row) {
    console.PositionCursor(row, 1, false);
    console.WriteText(std::string(79, ' '));
  }
  console.PositionCursor(24, 2, false);
  console.WriteText(std::string(78, ' '));

  console.PositionCursor(9, 35, false);
  console.WriteText("HOOFDMENU");
  console.PositionCursor(12, 30, false);
  console.WriteText("1. Knoopspel spelen");
  console.PositionCursor(13, 30, false);
  console.WriteText("2. Instrukties");
  console.PositionCursor(14, 30, false);
  console.WriteText("9. Einde programma");
  console.PositionCursor(17, 33, false);
  console.WriteText("Maak Uw keuze");
}

// Waits for "1", "2" or "9"; beeps at every other key.
std::string ReadChoice(Console& console) {
  for (;;) {
    const std::string key = console.ReadKey();
    if (key == "1" || key == "2" || key == "9") return key;
    if (!key.empty()) Beep(console);
  }
}

void RedrawAfterGame(Console& console) {
  console.SetColour(7, 0);
  console.ClearScreen();
  DrawTopShadeRows(console);
  DrawBottomShadeRows(console);
}

}  // namespace

void MainMenu(Console& console, bool MonoDisplay, const WordTable& words) {
  for (;;) {
    DrawMenu(console);
    DiscardWaitingKeys(console);
    const std::string choice = ReadChoice(console);
    if (choice == "9") return;
    if (choice == "1") {
      PlayGame(console, MonoDisplay, words);
      RedrawAfterGame(console);
    } else {
      ShowInstructions(console);
    }
  }
}

}  // namespace knoopspel

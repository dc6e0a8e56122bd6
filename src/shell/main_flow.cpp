#include "shell/main_flow.h"

#include "screens/main_menu.h"
#include "screens/title_screen.h"
#include "shell/init_screen.h"
#include "words/word_table.h"

namespace knoopspel {

void RunProgram(Console& console) {
  const bool MonoDisplay = InitScreen(console);
  ShowTitle(console, MonoDisplay);
  WordTable words;
  LoadWords(words);
  MainMenu(console, MonoDisplay, words);
  console.SetColour(7, 0);
  console.ClearScreen();
  console.DrainTones();
}

}  // namespace knoopspel

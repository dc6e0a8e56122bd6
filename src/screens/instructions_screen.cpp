/*
 * Lays the rules over the menu's content rows and holds the caller until Escape. The key hint goes
 * on row 24, rows 5 to 20 are blanked, and the text is written over them. Nothing is restored on
 * return: MainMenu draws its own rows again.
 */
#include "screens/instructions_screen.h"

#include <string>

#include "console/beep.h"
#include "console/colours.h"
#include "console/keys.h"

namespace knoopspel {

namespace {

struct PageLine {
  int row;
  const char* text;
};

// Rows stay within 5 to 20, the range that is blanked here and again by DrawMenu; a line on row 21
// would overwrite a shade row and stay behind.
constexpr PageLine Page[] = {
    {6, "INSTRUKTIES"},
    {8, "In dit spel krijgt U achtereenvolgens 10 combinaties van 2 woorden te"},
    {9, "zien, waarbij de woorden een gemeenschappelijk deel hebben."},
    {10, "Bijvoorbeeld de woorden stoppelBAARD en BAARDgroei, waarvan BAARD het"},
    {11, "gemeenschappelijke deel is."},
    {12, "U krijgt de 2 woorden te zien, waarbij het gemeenschappelijke deel is"},
    {13, "vervangen door puntjes. U moet nu raden wat er op de plaats van de"},
    {14, "puntjes hoort te staan."},
    {15, "De bedoeling is dat U in een zo kort mogelijke totaaltijd alle woorden"},
    {16, "raadt. Bij een fout antwoord blijft U bij hetzelfde woord, met F1 kunt"},
    {17, "U een woord opvragen waar U niet uitkomt in ruil voor 50 strafseconden."},
    {18, "Een nederlandse IJ wordt ingevuld als een dubbele letter (dus I + J)."},
    {19, "U kunt het spel tussentijds afbreken met ESCAPE."},
};

}  // namespace

void ShowInstructions(Console& console) {
  console.SetColour(colour::White, colour::Black);
  WriteAt(console, 24, 2, "Esc. ");
  console.SetColour(colour::LightGrey, colour::Black);
  console.WriteText("Terug naar hoofdmenu");

  console.SetColour(colour::White, colour::Black);
  for (int row = 5; row <= 20; ++row) WriteAt(console, row, 1, std::string(79, ' '));
  for (const PageLine& line : Page) WriteAt(console, line.row, 5, line.text);

  for (;;) {
    const Key key = console.ReadKey();
    if (key == keys::Escape) return;
    // ReadKey can return without a key; that passes silently and the loop asks again.
    if (!key.IsNone()) Beep(console);
  }
}

}  // namespace knoopspel

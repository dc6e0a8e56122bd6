// What the page's tests read and the player's page leaves out: linked into
// the test build of the page alone (knoopspel_web_test). Each is made on
// demand, when a test asks, and is null before the console exists.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "render/text_mode_image.h"
#include "web/web_console.h"
#include "words/word_table.h"

namespace {

std::vector<std::uint32_t> WholeImage;
std::vector<std::uint8_t> Colours;
std::string Words;

}  // namespace

// The canvas's picture drawn whole, from the cells and the blink phase it
// shows, as RGBA bytes.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* knoopspel_whole_image() {
  using namespace knoopspel;
  const WebConsole* console = WebConsole::OnPage();
  if (console == nullptr) return nullptr;
  WholeImage.resize(ImagePixels);
  RenderScreen(console->Presented(), console->IsMonochrome(), console->PhaseShown(), WholeImage.data(),
               PixelLayout::RgbaBytes);
  return reinterpret_cast<const std::uint8_t*>(WholeImage.data());
}

// Each presented cell's foreground and background, row by row.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* knoopspel_screen_colours() {
  using namespace knoopspel;
  const WebConsole* console = WebConsole::OnPage();
  if (console == nullptr) return nullptr;
  Colours.clear();
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      const Cell& cell = console->Presented().At(row, column);
      Colours.push_back(cell.foreground);
      Colours.push_back(cell.background);
    }
  return Colours.data();
}

// The word table the page was built with: one combination a line, its
// three parts separated by tabs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* knoopspel_words() {
  using namespace knoopspel;
  WordTable words;
  LoadWords(words);
  Words.clear();
  for (int row = 1; row <= words.ComboCount; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (column > 0) Words += '\t';
      for (char c : words.cells[row][column]) Words += cp437::Utf8(cp437::ToUnicode(static_cast<std::uint8_t>(c)));
    }
    Words += '\n';
  }
  return Words.c_str();
}

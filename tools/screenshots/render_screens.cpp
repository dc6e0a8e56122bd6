// screenshots: renders the title screen, the main menu and a game in
// progress on the virtual console and writes them as SVG pictures.
//   screenshots [output directory, default "docs"]
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "console/keys.h"
#include "game/game_flow.h"
#include "screens/main_menu.h"
#include "screens/title_screen.h"
#include "screenshots/svg_screen.h"
#include "virtual/virtual_console.h"
#include "words/word_table.h"

namespace knoopspel::screenshots {

namespace {

// A virtual console that hands every keyboard poll to a director, who
// looks at the screen, takes the picture and presses the next keys.
class FilmedConsole : public VirtualConsole {
 public:
  using VirtualConsole::VirtualConsole;
  std::function<void(FilmedConsole&)> director;
  std::string picture;

  Key ReadKey() override {
    if (director && PendingKeys() == 0) director(*this);
    return VirtualConsole::ReadKey();
  }
  void TakePicture() { picture = ScreenToSvg(Screen()); }
};

std::string Row(const CellScreen& screen, int row, int first, int last) {
  return screen.RowText(row).substr(first - 1, last - first + 1);
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The common part of the pair in the word box, found by its prefix and suffix.
std::string ShownCommonPart(const WordTable& words, const CellScreen& screen) {
  const std::string upper = Trimmed(Row(screen, 9, 23, 57));
  const std::string lower = Trimmed(Row(screen, 11, 23, 57));
  for (int row = 1; row <= words.ComboCount; ++row) {
    const auto& [prefix, common, suffix] = words.cells[row];
    const std::string dots(common.size(), '.');
    if (upper == prefix + dots && lower == dots + suffix) return common;
  }
  return "";
}

std::string Title() {
  FilmedConsole console;
  console.director = [](FilmedConsole& c) {
    c.TakePicture();
    c.director = nullptr;
    c.PressKeyAfter(' ', 0.5);
  };
  ShowTitle(console);
  return console.picture;
}

// The menu as the program first shows it, over what the title screen left.
std::string Menu(const WordTable& words) {
  FilmedConsole console;
  console.director = [](FilmedConsole& c) {
    c.PressKeyAfter(' ', 0.5);  // leaves the title screen
    c.director = [](FilmedConsole& menu) {
      menu.TakePicture();
      menu.director = nullptr;
      menu.PressKeyAfter('9', 0.5);
    };
  };
  ShowTitle(console);
  MainMenu(console, words);
  return console.picture;
}

// Two pairs answered, the third half typed, at a quarter past eight in the evening.
std::string Game(const WordTable& words) {
  FilmedConsole console(20 * 3600.0 + 15 * 60);
  bool thirdTyped = false;
  console.director = [&words, &thirdTyped](FilmedConsole& c) {
    if (thirdTyped) {
      c.TakePicture();
      c.director = nullptr;
      c.PressKeyAfter(keys::Escape, 0.1);
      return;
    }
    const std::string common = ShownCommonPart(words, c.Screen());
    thirdTyped = Trimmed(Row(c.Screen(), 21, 16, 20)) == "3";
    const std::string typed = thirdTyped ? common.substr(0, 3) : common;
    double delay = 2.0;
    for (char letter : typed) {
      c.PressKeyAfter(letter, delay);
      delay = 0.4;
    }
    if (!thirdTyped) c.PressKeyAfter(keys::Enter, 0.3);
  };
  PlayGame(console, words);
  return console.picture;
}

bool Save(const std::string& path, const std::string& svg) {
  std::ofstream out(path, std::ios::binary);
  out << svg;
  if (svg.empty() || !out) {
    std::fprintf(stderr, "screenshots: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int Run(const std::string& directory) {
  WordTable words;
  LoadWords(words);
  bool saved = Save(directory + "/title.svg", Title());
  saved = Save(directory + "/menu.svg", Menu(words)) && saved;
  saved = Save(directory + "/game.svg", Game(words)) && saved;
  return saved ? 0 : 1;
}

}  // namespace knoopspel::screenshots

int main(int argc, char** argv) { return knoopspel::screenshots::Run(argc > 1 ? argv[1] : "docs"); }

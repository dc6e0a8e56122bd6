// knoopspel in a browser tab: the program on the web console, started
// again whenever the player asks for it after its end.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "console/cp437.h"
#include "game/game_flow.h"
#include "shell/main_flow.h"
#include "web/web_console.h"
#include "words/word_table.h"

extern "C" int knoopspel_options();
extern "C" int knoopspel_today();
extern "C" void knoopspel_share_line(const char* line);

// The word table for the page's tests, made when a test asks: one
// combination a line, its three parts separated by tabs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* knoopspel_words() {
  static std::string text;
  knoopspel::WordTable words;
  knoopspel::LoadWords(words);
  text.clear();
  for (int row = 1; row <= words.ComboCount; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (column > 0) text += '\t';
      for (char c : words.cells[row][column])
        text += knoopspel::cp437::Utf8(knoopspel::cp437::ToUnicode(static_cast<std::uint8_t>(c)));
    }
    text += '\n';
  }
  return text.c_str();
}

int main() {
  using namespace knoopspel;
  const int options = knoopspel_options();
  WebConsole console(WebOptions{(options & 1) != 0, (options & 2) != 0});
  const DailyPuzzle daily{[] {
                            const int today = knoopspel_today();
                            return CalendarDate{today / 10000, today / 100 % 100, today % 100};
                          },
                          [](const std::string& line) { knoopspel_share_line(line.c_str()); }};
  for (;;) {
    RunProgram(console, (options & 4) != 0 ? &daily : nullptr);
    console.AwaitRestart();
  }
}

// Nothing in the page catches an exception: a throw ends the program where
// it stands, as an uncaught one would anywhere, and the page carries none
// of the machinery for exceptions in flight.
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept { return std::malloc(size); }
extern "C" [[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) { std::abort(); }

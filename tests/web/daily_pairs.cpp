// The puzzles of the day as the native code deals them, for the page's
// tests to compare with what the page shows: daily_pairs YYYY-MM-DD ...
// Writes one line a date: the date, then each pair's prefix, common part
// and suffix, separated by tabs.
#include <cstdio>
#include <string>

#include "game/daily_puzzle.h"
#include "game/game_flow.h"
#include "words/word_table.h"

int main(int argc, char** argv) {
  using namespace knoopspel;
  WordTable words;
  LoadWords(words);
  for (int i = 1; i < argc; ++i) {
    CalendarDate date;
    if (std::sscanf(argv[i], "%d-%d-%d", &date.year, &date.month, &date.day) != 3) {
      std::fprintf(stderr, "daily_pairs: not a date: %s\n", argv[i]);
      return 2;
    }
    std::string line = argv[i];
    for (int combo : DailyCombos(date, words.ComboCount, PairsPerGame))
      for (const std::string& part : words.cells[combo]) line += "\t" + part;
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_console.h"
// After the program's own headers: terminfo's macros name common words.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace knoopspel {
namespace {

// The bytes of every move, against terminfo's own formatting of the same
// capability: the ANSI form formatted directly, others as terminfo does them.
TEST(CursorAddress, TheBytesTerminfoGivesForEveryForm) {
  const std::string forms[] = {
      "\x1b[%i%p1%d;%p2%dH",          // xterm, the Linux console, screen, tmux
      "\x1b[%i%p1%d;%p2%dH$<5>",      // vt100, with padding
      "\x1bY%p1%' '%+%c%p2%' '%+%c",  // vt52
      "\x1b[%p1%d;%p2%dH",            // counted from 0
      "\x1b&a%p1%dy%p2%dC",           // row and column in other words
  };
  for (const std::string& cup : forms)
    for (int row : {0, 1, 8, 9, 10, 24, 99, 100, 200})
      for (int column : {0, 1, 9, 79, 80, 99, 150}) {
        const char* expected = tiparm(cup.c_str(), row, column);
        ASSERT_NE(expected, nullptr) << cup;
        EXPECT_EQ(CursorAddress(cup, row, column), expected) << cup << " " << row << "," << column;
      }
}

}  // namespace
}  // namespace knoopspel

// The floor of the terminal's figures (bench/measure): the cheapest curses
// program that shows what the game's title shows, cell for cell, and after
// any key an answer field whose clock changes once a second, waking only
// for that. It uses nothing of the C++ library, so that it loads no more
// than curses and the C library.
//   floor_terminal TITLE.CELLS    (written by floor_data); q ends it
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>

#include "floor_cells.h"

namespace {

using namespace knoopspel::floor;

FloorCell Title[Rows * Columns];
constexpr int FieldRow = 17, FieldColumn = 27, ClockRow = 21, ClockColumn = 71;

// Curses' colour for PC colour 0-15: the PC counts blue before red.
short CursesColour(int pc) {
  constexpr short dark[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  const short colour = dark[pc & 7];
  return (pc & 8) != 0 && COLORS >= 16 ? static_cast<short>(colour + 8) : colour;
}

void Draw(int row, int column, const FloorCell& cell) {
  const int foreground = cell.foreground & 15;
  const auto pair = static_cast<short>(1 + foreground * 8 + cell.background);
  init_pair(pair, CursesColour(foreground), CursesColour(cell.background));
  attr_t attributes = cell.foreground >= 16 ? A_BLINK : A_NORMAL;
  if ((foreground & 8) != 0 && COLORS < 16) attributes |= A_BOLD;
  const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &shown);
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool ReadTitle(const char* path) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const ssize_t got = read(file, Title, sizeof Title);
  close(file);
  return got == static_cast<ssize_t>(sizeof Title);
}

void ShowClock(int seconds) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%5d", seconds);
  FloorCell cell = Title[(ClockRow - 1) * Columns + ClockColumn - 1];
  for (int i = 0; i < 5; ++i) {
    cell.character = static_cast<unsigned char>(digits[i]);
    Draw(ClockRow, ClockColumn + i, cell);
  }
  move(FieldRow - 1, FieldColumn - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !ReadTitle(argv[1])) {
    std::fprintf(stderr, "usage: floor_terminal TITLE.CELLS (as floor_data writes it)\n");
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  for (int row = 1; row <= Rows; ++row)
    for (int column = 1; column <= Columns; ++column) Draw(row, column, Title[(row - 1) * Columns + column - 1]);
  refresh();

  double fieldOpenedAt = -1;
  int shownSeconds = -1;
  for (;;) {
    int wait = -1;
    if (fieldOpenedAt >= 0) {
      const double next = fieldOpenedAt + shownSeconds + 1;
      wait = static_cast<int>((next - Now()) * 1000) + 1;
      wait = wait < 0 ? 0 : wait;
    }
    pollfd keyboard{STDIN_FILENO, POLLIN, 0};
    if (poll(&keyboard, 1, wait) > 0) {
      char key = 0;
      if (read(STDIN_FILENO, &key, 1) != 1 || key == 'q') break;
      if (fieldOpenedAt < 0) {
        fieldOpenedAt = Now();
        curs_set(1);
      }
    }
    if (fieldOpenedAt < 0) continue;
    const int seconds = static_cast<int>(Now() - fieldOpenedAt);
    if (seconds == shownSeconds) continue;
    shownSeconds = seconds;
    ShowClock(seconds);
    refresh();
  }
  endwin();
  return 0;
}

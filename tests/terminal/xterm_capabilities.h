/*
 * Gives tests a fixed set of sequences, the same on whatever terminal they run.
 */
#pragma once
// What xterm's terminfo entry gives the painter, padding already gone.
#include <string>

#include "terminal/screen_painter.h"

namespace knoopspel::testing {

inline TerminalCapabilities Xterm() {
  TerminalCapabilities caps;
  // The painter counts from 0 and the sequence from 1: (16, 35) gives ESC[17;36H.
  caps.moveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  caps.resetAttributes = "\x1b(B\x1b[m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.reverse = "\x1b[7m";
  // Entry 7 gives 37 and entry 15 gives 90 + 15 - 8 = 97.
  for (int c = 0; c < 16; ++c) caps.foreground[c] = "\x1b[" + std::to_string(c < 8 ? 30 + c : 90 + c - 8) + "m";
  for (int c = 0; c < 8; ++c) caps.background[c] = "\x1b[" + std::to_string(40 + c) + "m";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?12l\x1b[?25h";
  caps.clear = "\x1b[H\x1b[2J";
  caps.eraseUsesBackground = true;
  caps.lastColumnWraps = false;
  return caps;
}

}  // namespace knoopspel::testing

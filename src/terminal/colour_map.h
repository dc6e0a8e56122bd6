#pragma once
// How a cell's PC colours appear on a terminal. The PC order (1 blue,
// 4 red, 3 cyan, 6 brown) is not the ANSI order (1 red, 4 blue, 3 yellow,
// 6 cyan): bits 0 and 2 swap.
namespace knoopspel {

enum class ColourSupport { Monochrome, Eight, Sixteen };

struct TerminalStyle {
  int foreground = -1;  // ANSI 0-15, or -1 on a monochrome display
  int background = -1;  // ANSI 0-7, or -1 on a monochrome display
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;  // draw a blank: the glyph would not show on the PC either
  bool operator==(const TerminalStyle&) const = default;
};

int AnsiColour(int pcColour);

// foreground 0-31 (16-31 blink), background 0-7.
TerminalStyle MapColour(int foreground, int background, ColourSupport support);

}  // namespace knoopspel

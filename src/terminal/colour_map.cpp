#include "terminal/colour_map.h"

namespace knoopspel {

int AnsiColour(int pcColour) { return (pcColour & 0b1010) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2); }

TerminalStyle MapColour(int foreground, int background, ColourSupport support) {
  const int colour = foreground & 15;
  TerminalStyle style;
  style.blink = foreground >= 16;
  switch (support) {
    case ColourSupport::Sixteen:
      style.foreground = AnsiColour(colour);
      style.background = AnsiColour(background);
      break;
    case ColourSupport::Eight:
      style.foreground = AnsiColour(colour & 7);
      style.background = AnsiColour(background);
      style.bold = colour >= 8;
      break;
    case ColourSupport::Monochrome:
      style.reverse = background == 7;
      style.bold = colour >= 8;
      style.invisible = colour == background;
      break;
  }
  return style;
}

}  // namespace knoopspel

#pragma once
// The decorative shade rows of the title screen and the menu: 79-character
// lines of "▓" on odd or on even columns.
#include <string>

#include "console/console.h"

namespace knoopspel {

std::string OddColumnShadeLine();
std::string EvenColumnShadeLine();

// Rows 2-4 and 21-23 in their colours, in the order the screens draw them.
void DrawTopShadeRows(Console& console);
void DrawBottomShadeRows(Console& console);

}  // namespace knoopspel

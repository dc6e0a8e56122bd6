#pragma once
// The fixed picture of the game screen: a banner on rows 2-4, a funnel of
// stepped boxes on rows 5-23 with the message slot on row 20, and a strip of
// shade characters in cycling colours on row 24.
#include "console/console.h"
#include "game/game_screen.h"

namespace knoopspel {

// The credit text of the banner, row 3, columns 52-75.
inline constexpr char BannerCredit[] = "Raad het middelste woord";
static_assert(sizeof(BannerCredit) - 1 == 24, "the banner's right border must stay in column 79");

inline constexpr int MessageRow = 20;
inline constexpr int MessageSlotWidth = 21;
inline constexpr int MessageSlotColumn = CentredColumn(MessageSlotWidth);

// Clears the screen and draws the whole picture, cursor hidden. Afterwards
// the colour of the last strip character, 10 on 0, is in effect.
void DrawGameFrame(Console& console);

}  // namespace knoopspel

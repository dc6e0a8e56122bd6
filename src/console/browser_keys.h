#pragma once
// Keys as a browser names them (KeyboardEvent.key: "a", "É", "F1",
// "ArrowLeft", "Enter"...), turned into the keys the screens read. Pure, so
// that the page's keys are tested without a browser.
#include <string_view>

#include "console/keys.h"
#include "console/pc_keys.h"

namespace knoopspel {

// The key for a browser's key name held with `modifiers`; no key for a
// name the game has no use for (Shift alone, "Dead", F13, a character that
// code page 437 does not have). Ctrl and Alt together are AltGr, which
// types characters: both count as not held.
Key KeyFromBrowser(std::string_view name, KeyModifiers modifiers);

}  // namespace knoopspel

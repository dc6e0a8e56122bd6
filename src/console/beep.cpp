#include "console/beep.h"

namespace knoopspel {

void Beep(Console& console) { console.Tone(100, 2); }

}  // namespace knoopspel

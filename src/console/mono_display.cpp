#include "console/mono_display.h"

namespace knoopspel {

bool MonoDisplay = false;

void SetDisplayKind(const Console& console) { MonoDisplay = console.IsMonochrome(); }

}  // namespace knoopspel

#pragma once
// The machine's clocks, for the consoles that run on it.
#include "console/calendar_date.h"

namespace knoopspel {

// Seconds on a clock that never jumps, for timing waits.
double MonotonicSeconds();
// Seconds since local midnight, fractions included: the time of day the
// console's clock shows.
double LocalTimeOfDay();
// The local calendar date now.
CalendarDate LocalDate();

}  // namespace knoopspel

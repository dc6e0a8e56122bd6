#pragma once
// The machine's clocks, for the consoles that run on it.
namespace knoopspel {

// Seconds on a clock that never jumps, for timing waits.
double MonotonicSeconds();
// Seconds since local midnight, fractions included: the time of day the
// console's clock shows.
double LocalTimeOfDay();

}  // namespace knoopspel

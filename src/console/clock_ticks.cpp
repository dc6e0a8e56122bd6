#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace knoopspel::ticks {

namespace {

// Seconds since the last midnight: what whole days leave. The product and
// the difference are exact, as a remainder's are; only a quotient rounded up
// to the next whole day leaves a little below 0.
double WithinDay(double secondsSinceMidnight) {
  const double days = std::floor(secondsSinceMidnight / SecondsPerDay);
  const double timeOfDay = secondsSinceMidnight - days * SecondsPerDay;
  return timeOfDay < 0 ? timeOfDay + SecondsPerDay : timeOfDay;
}

// What a wake-up at a reading's moment waits on top, to be sure to see it.
constexpr double WakeSpare = 0.0005;

}  // namespace

double ClockReading(double secondsSinceMidnight) {
  return std::floor(WithinDay(secondsSinceMidnight) * PerSecond) / PerSecond;
}

double NextReading(double reading) {
  const double next = (std::round(reading * PerSecond) + 1) / PerSecond;
  return next < SecondsPerDay ? next : 0;
}

double UntilReading(double reading, double timeOfDay) {
  double ahead = reading - WithinDay(timeOfDay);
  if (ahead < -SecondsPerDay / 2) ahead += SecondsPerDay;
  if (ahead > SecondsPerDay / 2) ahead -= SecondsPerDay;
  return std::max(0.0, ahead) + WakeSpare;
}

double UntilNextReading(double timeOfDay) { return UntilReading(NextReading(ClockReading(timeOfDay)), timeOfDay); }

double WaitLength(double seconds) {
  if (seconds <= 0) return 0;
  return std::round(seconds * PerSecond) / PerSecond;
}

}  // namespace knoopspel::ticks

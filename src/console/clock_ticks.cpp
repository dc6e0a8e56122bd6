#include <cmath>

#include "console/console.h"

namespace knoopspel::ticks {

double ClockReading(double secondsSinceMidnight) {
  double timeOfDay = std::fmod(secondsSinceMidnight, SecondsPerDay);
  if (timeOfDay < 0) timeOfDay += SecondsPerDay;
  return std::floor(timeOfDay * PerSecond) / PerSecond;
}

double WaitLength(double seconds) {
  if (seconds <= 0) return 0;
  return std::round(seconds * PerSecond) / PerSecond;
}

}  // namespace knoopspel::ticks

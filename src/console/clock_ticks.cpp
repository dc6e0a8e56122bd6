#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace knoopspel::ticks {

double ClockReading(double secondsSinceMidnight) {
  double timeOfDay = std::fmod(secondsSinceMidnight, SecondsPerDay);
  if (timeOfDay < 0) timeOfDay += SecondsPerDay;
  return std::floor(timeOfDay * PerSecond) / PerSecond;
}

double UntilNextReading(double timeOfDay) {
  const double next = std::min((std::floor(timeOfDay * PerSecond) + 1) / PerSecond, SecondsPerDay);
  return std::max(0.0, next - timeOfDay) + 0.0005;
}

double WaitLength(double seconds) {
  if (seconds <= 0) return 0;
  return std::round(seconds * PerSecond) / PerSecond;
}

}  // namespace knoopspel::ticks

#pragma once
// The game clock: the player's time in whole seconds, shown at the right end
// of row 21. No timer drives it; it moves only when a waiting loop calls
// AdvanceClock, which adds one second each time the elapsed whole second
// changes.
#include "console/console.h"

namespace knoopspel {

// Whole seconds between a clock reading and the start reading: the distance
// rounded to the nearest integer, an exact half going to the even neighbour.
// Across midnight the reading falls back to 0 and the distance jumps; that
// jump is one more change of the elapsed second.
long long ElapsedWholeSeconds(double reading, double startReading);

struct GameClock {
  explicit GameClock(Console& gameConsole) : console(gameConsole) {}

  // Resets the time to 0, shows it with its label and takes the start reading.
  void StartClock();
  // Adds one second when the elapsed whole second has changed since the
  // last look; does nothing otherwise. Either way it tells the console the
  // reading at which the second next changes, so that a poll that follows
  // may sleep until then.
  void AdvanceClock();
  // Writes TotalTime at row 21, column 71, yellow on black, cursor hidden.
  void ShowClock();
  // About 2.5 seconds with the clock running.
  void WaitWithClock();
  // Adds the given seconds visibly, 0.1 seconds apart, then takes the
  // elapsed second afresh so that the real time spent is not counted.
  void AddPenalty(int seconds);

  Console& console;
  long long TotalTime = 0;
  double GameStartTime = 0;
  long long LastClockSecond = 0;

 private:
  long long Elapsed();
  // The first clock reading after `reading` at which the elapsed second
  // differs from LastClockSecond (or the last one looked at).
  double NextChange(double reading) const;
  void Click();
};

}  // namespace knoopspel

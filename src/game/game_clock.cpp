/*
 * Counts a game's time by polling: each look compares the rounded distance from the start reading
 * with the second last seen, and a difference adds one to the total, clicks and redraws it.
 * StartClock must come first, since it takes the start reading that later looks measure from.
 * Penalties raise the same total, which can therefore run ahead of the real elapsed time.
 */
#include "game/game_clock.h"

#include <cmath>

#include "game/game_colours.h"
#include "game/game_screen.h"

namespace knoopspel {

namespace {
constexpr int LabelColumn = 60;
constexpr int TimeColumn = 71;
constexpr double ClickFrequency = 250;
constexpr double ClickTicks = 0.2;
constexpr int ClockedWaitSteps = 25;
constexpr double ClockStep = 0.1;  // seconds
// The elapsed second changes every 18 or 19 ticks; a look further ahead
// than two seconds finds nothing more.
constexpr int TicksLookedAhead = 37;
}  // namespace

long long ElapsedWholeSeconds(double reading, double startReading) {
  const double distance = std::fabs(reading - startReading);
  const double whole = std::floor(distance);
  const double fraction = distance - whole;
  long long seconds = static_cast<long long>(whole);
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  if (fraction > 0.5 || (fraction == 0.5 && seconds % 2 != 0)) ++seconds;
  return seconds;
}

void GameClock::StartClock() {
  TotalTime = 0;
  SetColours(console, CounterColours);
  console.PositionCursor(CounterRow, LabelColumn, false);
  console.WriteText("Tijd......:");
  console.WriteNumber(TotalTime);
  GameStartTime = console.Clock();
  LastClockSecond = Elapsed();
}

void GameClock::AdvanceClock() {
  const double reading = console.Clock();
  const long long elapsed = ElapsedWholeSeconds(reading, GameStartTime);
  if (elapsed != LastClockSecond) {
    // One second is added however far elapsed has moved, so a step from 4 to 9 still counts as 1.
    ++TotalTime;
    LastClockSecond = elapsed;
    Click();
    ShowClock();
  }
  console.WakeAtReading(NextChange(reading));
}

double GameClock::NextChange(double reading) const {
  for (int tick = 0; tick < TicksLookedAhead; ++tick) {
    reading = ticks::NextReading(reading);
    if (ElapsedWholeSeconds(reading, GameStartTime) != LastClockSecond) break;
  }
  return reading;
}

void GameClock::ShowClock() {
  SetColours(console, CounterColours);
  console.PositionCursor(CounterRow, TimeColumn, false);
  console.WriteNumber(TotalTime);
}

void GameClock::WaitWithClock() {
  for (int step = 0; step < ClockedWaitSteps; ++step) {
    AdvanceClock();
    console.Wait(ClockStep);
  }
}

void GameClock::AddPenalty(int seconds) {
  for (int second = 0; second < seconds; ++second) {
    ++TotalTime;
    Click();
    ShowClock();
    console.Wait(ClockStep);
  }
  // Without this fresh look the next AdvanceClock could count the pauses above as one more second.
  LastClockSecond = Elapsed();
}

long long GameClock::Elapsed() { return ElapsedWholeSeconds(console.Clock(), GameStartTime); }

void GameClock::Click() { console.Tone(ClickFrequency, ClickTicks); }

}  // namespace knoopspel

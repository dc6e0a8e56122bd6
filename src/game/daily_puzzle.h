#pragma once
// The puzzle of the day: the same pairs, in the same order, for everyone on
// a date. The table is dealt ten combinations a day from a shuffle of all
// of it, and shuffled anew for each round through it. Each new shuffle
// moves no combination more than nine places ahead of where it stood in
// the round before, so a combination comes back no sooner than 23 days
// later and never twice in one day.
#include <string>
#include <vector>

#include "console/calendar_date.h"

namespace knoopspel {

// The day the first puzzle was dealt; earlier dates get its pairs.
inline constexpr CalendarDate FirstPuzzleDay{2027, 1, 1};

// The rows (1 to comboCount) of the date's puzzle, pairsPerDay of them, in
// the order they are played.
std::vector<int> DailyCombos(CalendarDate date, int comboCount, int pairsPerDay);

// The line a player shares after finishing the date's puzzle:
// "KNOOPSPEL 2 januari 2027 — 10 woorden in 187 seconden, 1 × F1".
std::string ShareLine(CalendarDate date, int pairs, long long seconds, int reveals);

}  // namespace knoopspel

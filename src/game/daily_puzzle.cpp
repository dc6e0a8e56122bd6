/*
 * Picks a date's table rows without stored state and writes the line that reports a result.
 * DailyCombos turns the date into a place in a running sequence of shuffled rounds, then rebuilds
 * the rounds from the first, because each is made from the one before. The seeds are fixed, so
 * changing the number or order of draws changes the puzzles.
 */
#include "game/daily_puzzle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "console/random_numbers.h"

namespace knoopspel {

namespace {

int Below(RandomNumbers& random, int count) { return static_cast<int>(std::floor(count * random.Next())); }

std::vector<int> FirstShuffle(int comboCount) {
  std::vector<int> order(comboCount);
  for (int i = 0; i < comboCount; ++i) order[i] = i + 1;
  RandomNumbers random;
  random.Seed(0);
  for (int i = comboCount - 1; i > 0; --i) std::swap(order[i], order[Below(random, i + 1)]);
  return order;
}

// The round after `previous`: each place takes one of the first `reach`
// combinations of `previous` not yet placed, chosen by chance.
std::vector<int> NextShuffle(const std::vector<int>& previous, int round, int reach) {
  RandomNumbers random;
  random.Seed(round);
  std::vector<int> window;
  std::size_t nextIn = 0;
  std::vector<int> order;
  order.reserve(previous.size());
  while (order.size() < previous.size()) {
    // Place k can draw only from indexes up to k + reach - 1 of the previous round, which bounds
    // how far a row moves ahead. Near the end the window shrinks but never empties, provided reach
    // is at least 1.
    while (window.size() < static_cast<std::size_t>(reach) && nextIn < previous.size())
      window.push_back(previous[nextIn++]);
    const int chosen = Below(random, static_cast<int>(window.size()));
    order.push_back(window[chosen]);
    window[chosen] = window.back();
    window.pop_back();
  }
  return order;
}

// The page's build does without the C library's formatting.
void AppendNumber(std::string& text, long long number) {
  if (number < 0) {
    text += '-';
    number = -number;
  }
  // Recursion writes the leading digits first: 187 goes through 18 and 1.
  if (number >= 10) AppendNumber(text, number / 10);
  text += static_cast<char>('0' + number % 10);
}

}  // namespace

std::vector<int> DailyCombos(CalendarDate date, int comboCount, int pairsPerDay) {
  const long long day = std::max(0LL, DayNumber(date) - DayNumber(FirstPuzzleDay));
  std::vector<int> combos;
  long long place = day * pairsPerDay;
  long long round = 0;
  std::vector<int> order = FirstShuffle(comboCount);
  while (static_cast<int>(combos.size()) < pairsPerDay) {
    // A day may straddle two rounds: with 25 rows and 10 a day, day 2 covers places 20 to 29, the
    // last five from round 1.
    const long long placeRound = place / comboCount;
    while (round < placeRound) order = NextShuffle(order, static_cast<int>(++round), pairsPerDay);
    combos.push_back(order[place % comboCount]);
    ++place;
  }
  return combos;
}

std::string ShareLine(CalendarDate date, int pairs, long long seconds, int reveals) {
  static constexpr std::array<const char*, 12> months = {"januari",   "februari", "maart",    "april",
                                                         "mei",       "juni",     "juli",     "augustus",
                                                         "september", "oktober",  "november", "december"};
  std::string line = "KNOOPSPEL ";
  AppendNumber(line, date.day);
  line += ' ';
  line += months.at(date.month - 1);
  line += ' ';
  AppendNumber(line, date.year);
  line += " \u2014 ";
  AppendNumber(line, pairs);
  line += " woorden in ";
  AppendNumber(line, seconds);
  line += " seconden, ";
  AppendNumber(line, reveals);
  line += " \u00d7 F1";
  return line;
}

}  // namespace knoopspel

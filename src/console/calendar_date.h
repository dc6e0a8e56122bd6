#pragma once
// A day on the calendar, as the player's own clock names it.
namespace knoopspel {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 January ... 12 December
  int day = 1;
  bool operator==(const CalendarDate&) const = default;
};

// Days from 1 January 1970 to the date on the proleptic Gregorian calendar
// (negative before it).
constexpr long long DayNumber(CalendarDate date) {
  const long long year = date.month <= 2 ? date.year - 1 : date.year;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace knoopspel

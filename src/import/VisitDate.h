#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The last-visit field of an entry as a point in time. The program stamps it
// in the user's short date format (which writes day, month and year in the
// locale's order, sometimes the month as a name); imports stamp it as
// "yyyy-mm-dd hh:mm", which reads the same in every locale.
namespace tarvelo {

// Where the day, the month and the year stand in a numeric date.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of a date pattern, Qt's ("d/M/yy", "M/d/yy", "yyyy-MM-dd") or the
// C library's ("%d.%m.%Y", "%m/%d/%y", "%D", "%F"). Day first when the pattern
// says nothing.
DateOrder dateOrderOfPattern(std::string_view pattern);

// The order of the short date of the environment's locale (LC_ALL, LC_TIME,
// LANG), as the C library knows it.
DateOrder systemDateOrder();

// The time a last-visit text stands for, read as local time: a numeric date
// in the given order (a four-digit first number is always the year; a day
// past 12 in the month's place swaps the two), or a date with an English
// month name, then optionally a time "h:mm" or "h:mm:ss" with AM/PM.
// Nothing for any other text, such as the placeholder of a new entry.
std::optional<std::time_t> parseVisitDate(std::string_view text, DateOrder order);

// t as local time, "yyyy-mm-dd hh:mm".
std::string formatVisitDate(std::time_t t);

}  // namespace tarvelo

/*
 * Reads and writes last-visit stamps as local times. parseVisitDate scans the text once and sorts
 * it into date numbers, at most one clock, one month name, one AM/PM marker, and separators or
 * weekday names that it skips. It then assigns day, month and year by how many numbers there are
 * and by the DateOrder, and lets mktime check the date. dateOrderOfPattern and systemDateOrder
 * supply that order; formatVisitDate writes the form that reads the same in every locale.
 */
#include "import/VisitDate.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

namespace tarvelo {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// 1 to 12 for an English month name or its first three letters or more.
int monthOfName(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    // Any prefix of three or more letters counts: "sep", "sept" and "september" all give 9, while
    // "ma" gives 0 rather than picking March or May.
    if (word.size() < 3)
        return 0;
    std::string w;
    for (char c : word)
        w += lower(c);
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (kMonths[i].starts_with(w))
            return static_cast<int>(i) + 1;
    return 0;
}

bool isWeekday(std::string_view word) {
    static constexpr std::array<std::string_view, 7> kDays = {
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    if (word.size() < 3)
        return false;
    std::string w;
    for (char c : word)
        w += lower(c);
    for (auto d : kDays)
        if (d.starts_with(w))
            return true;
    return false;
}

struct Number {
    int value;
    std::size_t digits;
};

struct Clock {
    int hour = 0, minute = 0, second = 0;
    bool seen = false;
};

// Reads "h:mm" or "h:mm:ss" at i (i at the hour's first digit).
bool readClock(std::string_view s, std::size_t& i, Clock& clock) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        std::size_t start = i;
        int v = 0;
        // The hour takes one or two digits, minutes and seconds exactly two. So "9:05:30" reads,
        // while "9:5" fails.
        while (i < s.size() && isDigit(s[i]) && i - start < 2)
            v = v * 10 + (s[i++] - '0');
        if (i == start || (count > 0 && i - start != 2))
            return false;
        parts[count++] = v;
        if (i + 1 < s.size() && s[i] == ':' && isDigit(s[i + 1]))
            ++i;
        else
            break;
    }
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 60)
        return false;
    clock = {parts[0], parts[1], parts[2], true};
    return true;
}

int fullYear(const Number& n) {
    // Two-digit years pivot at 70: "69" gives 2069 and "70" gives 1970. Three or more digits stand
    // as written.
    if (n.digits <= 2)
        return n.value < 70 ? 2000 + n.value : 1900 + n.value;
    return n.value;
}

}  // namespace

DateOrder dateOrderOfPattern(std::string_view pattern) {
    std::string order;
    // Only the first appearance of each of d, m and y counts, so "dd/MM/yyyy" gives "dmy". Qt's
    // capital M is the month, and "%e" is taken as a day.
    for (std::size_t i = 0; i < pattern.size() && order.size() < 3; ++i) {
        char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            c = pattern[++i];
            // %D and %F are whole dates in a fixed order, so they decide at once.
            if (c == 'D')
                return DateOrder::MonthDayYear;
            if (c == 'F')
                return DateOrder::YearMonthDay;
            if (c == 'e')
                c = 'd';
        }
        const char kind = c == 'M' ? 'm' : lower(c);
        if ((kind == 'd' || kind == 'm' || kind == 'y') && order.find(kind) == std::string::npos)
            order += kind;
    }
    if (order.starts_with("y"))
        return DateOrder::YearMonthDay;
    if (order.starts_with("m"))
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

DateOrder systemDateOrder() {
    // The empty name takes the time category from the environment. If that locale cannot be made,
    // the C locale is tried; if both fail, the day comes first.
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return DateOrder::DayMonthYear;
    const DateOrder order = dateOrderOfPattern(nl_langinfo_l(D_FMT, loc));
    // The pattern is read before the locale is freed, since the text nl_langinfo_l returns may
    // belong to that locale.
    freelocale(loc);
    return order;
}

std::optional<std::time_t> parseVisitDate(std::string_view s, DateOrder order) {
    std::vector<Number> numbers;
    Clock clock;
    int namedMonth = 0;
    int pm = -1;  // -1 no marker, 0 AM, 1 PM
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isDigit(c)) {
            // A number followed by ":" and two digits starts the time.
            std::size_t j = i;
            while (j < s.size() && isDigit(s[j]))
                ++j;
            // Only a digit run with a colon and a digit after it starts a clock. A second clock
            // rejects the whole text.
            if (j + 1 < s.size() && s[j] == ':' && isDigit(s[j + 1])) {
                if (clock.seen || !readClock(s, i, clock))
                    return std::nullopt;
                continue;
            }
            if (j - i > 4)
                return std::nullopt;
            int v = 0;
            for (std::size_t k = i; k < j; ++k)
                v = v * 10 + (s[k] - '0');
            numbers.push_back({v, j - i});
            i = j;
        } else if (isLetter(c)) {
            std::size_t j = i;
            // Dots count as part of a word and are then dropped, so "p.m." reads as pm and "Sept."
            // as a month.
            while (j < s.size() && (isLetter(s[j]) || s[j] == '.'))
                ++j;
            std::string word;
            for (std::size_t k = i; k < j; ++k)
                if (s[k] != '.')
                    word += lower(s[k]);
            i = j;
            if (word == "am" || word == "pm") {
                if (pm != -1)
                    return std::nullopt;
                pm = word == "pm" ? 1 : 0;
            } else if (const int m = monthOfName(word); m && !namedMonth) {
                namedMonth = m;
            } else if (!isWeekday(word) && word != "t") {
                return std::nullopt;  // words that belong to no date
            }
        } else if (c == '/' || c == '.' || c == '-' || c == ',' || c == ' ' || c == '\t') {
            ++i;
        } else if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < s.size() &&
                   static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(s[i + 2]) == 0xAF) {
            i += 3;  // the narrow no-break space before AM/PM in newer locale data
        } else if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < s.size() &&
                   static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            i += 2;  // no-break space
        } else {
            return std::nullopt;
        }
    }

    int day = 0, month = 0, year = 0;
    if (namedMonth) {
        if (numbers.size() != 2)
            return std::nullopt;
        month = namedMonth;
        // The year is the four-digit number, or the one that cannot be a day.
        const bool firstIsYear = numbers[0].digits > 2 || numbers[0].value > 31;
        day = firstIsYear ? numbers[1].value : numbers[0].value;
        year = fullYear(firstIsYear ? numbers[0] : numbers[1]);
    } else {
        if (numbers.size() != 3)
            return std::nullopt;
        if (numbers[0].digits > 2 || order == DateOrder::YearMonthDay) {
            year = fullYear(numbers[0]);
            month = numbers[1].value;
            day = numbers[2].value;
        } else {
            day = numbers[0].value;
            month = numbers[1].value;
            if (order == DateOrder::MonthDayYear)
                std::swap(day, month);
            // In MonthDayYear order, "13/05/24" first becomes month 13, day 5; this second swap
            // restores day 13, month 5.
            if (month > 12 && day <= 12)
                std::swap(day, month);
            year = fullYear(numbers[2]);
        }
    }
    if (pm != -1) {
        if (!clock.seen || clock.hour < 1 || clock.hour > 12)
            return std::nullopt;
        // 12 AM gives hour 0 and 12 PM gives hour 12; other hours add 12 only for PM.
        clock.hour = clock.hour % 12 + (pm == 1 ? 12 : 0);
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999)
        return std::nullopt;

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = clock.hour;
    tm.tm_min = clock.minute;
    tm.tm_sec = clock.second;
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime moves an overflowing day into the next month, and comparing against the copy taken
    // before the call catches that.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != asked.tm_mday ||
        tm.tm_mon != asked.tm_mon)
        return std::nullopt;  // no such day (the 31st of a 30-day month)
    return t;
}

std::string formatVisitDate(std::time_t t) {
    std::tm tm{};
    // A time that localtime_r cannot convert gives an empty text.
    if (!localtime_r(&t, &tm))
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return buf;
}

}  // namespace tarvelo

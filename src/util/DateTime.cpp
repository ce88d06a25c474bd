/*
 * Converts between calendar dates and the stored day-number doubles, whose integer part counts
 * days from 1899-12-30 and whose fraction is the time of day. Both directions go through a day
 * count from 1970-01-01 and shift it by kEpochOffset. Decoding rejects values outside years 1 to
 * 9999 first, and the text forms use a process-wide date separator.
 */
#include "util/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pendlar {
namespace {

// Read by DateSeparator and DateTimeText, written by SetDateSeparator.
char g_separator = '/';

// Days from 1970-01-01 of a proleptic Gregorian date (the civil-from-days algorithm).
long DaysFromCivil(int y, int m, int d) {
    // Counting March as the first month puts the leap day at the end of the year. Worked:
    // 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 −
    // 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 is day 0 of the stored dates.
const long kEpochOffset = DaysFromCivil(1899, 12, 30);

} // namespace

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Gregorian leap rule: 2000 gets 29 February days, 1900 gets 28.
    int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

TDateTime EncodeDate(int year, int month, int day) {
    // Day 0 is 1899-12-30, so 1899-12-31 encodes as 1 and 1970-01-01 as 25569.
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

namespace {

// Day numbers of 0001-01-01 and of the day after 9999-12-31: the calendar's range.
constexpr double kFirstDay = -693593.0;
constexpr double kEndDay = 2958466.0;

} // namespace

bool InCalendar(TDateTime value) {
    return value >= kFirstDay && value < kEndDay; // false for NaN too
}

CivilDate DecodeDate(TDateTime value) {
    // Dates also come from billing records: a value no calendar holds (NaN, 1e300) has no
    // date, rather than an undefined conversion to a day count.
    if (!InCalendar(value))
        return {};
    return CivilFromDays(static_cast<long>(std::floor(value)) + kEpochOffset);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second) {
    if (!InCalendar(value)) {
        hour = minute = second = 0;
        return;
    }
    // floor keeps the fraction in [0, 1) for negative day numbers too: −1.25 has fraction 0.75,
    // which is 18:00.
    double fraction = value - std::floor(value);
    long seconds = std::lround(fraction * 86400.0);
    // A fraction just under 1 rounds to a full day (0.999999 × 86400 rounds to 86400); it is held
    // at 23:59:59 rather than showing 24:00:00.
    if (seconds >= 86400)
        seconds = 86399;
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TDateTime Now() {
    std::time_t t = std::time(nullptr);
    std::tm parts{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // A set, non-empty value is read as seconds since 1970 and broken down in UTC; an unset or
    // empty one gives the local time.
    if (epoch && *epoch) {
        t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
        gmtime_r(&t, &parts);
    } else {
        return LocalDateTime(t);
    }
    return EncodeDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                          parts.tm_min, parts.tm_sec);
}

TDateTime LocalDateTime(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return EncodeDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                          parts.tm_min, parts.tm_sec);
}

std::string CompactStamp(TDateTime moment) {
    const CivilDate d = DecodeDate(moment);
    int h, m, s;
    DecodeTime(moment, h, m, s);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", d.Year, d.Month, d.Day, h, m, s);
    return text;
}

char DateSeparator() {
    return g_separator;
}

void SetDateSeparator(char separator) {
    g_separator = separator;
}

std::string DateTimeText(TDateTime value) {
    CivilDate d = DecodeDate(value);
    int h, m, s;
    DecodeTime(value, h, m, s);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%c%02d%c%02d", d.Year, g_separator, d.Month,
                  g_separator, d.Day);
    std::string text = buffer;
    // Example: 1.5 gives "1899/12/31 12:00:00" with '/', and 2.0 gives "1900/01/01" alone; a value
    // outside the calendar decodes to all zeros and prints "0000/00/00".
    if (h != 0 || m != 0 || s != 0) {
        std::snprintf(buffer, sizeof buffer, " %d:%02d:%02d", h, m, s);
        text += buffer;
    }
    return text;
}

} // namespace pendlar

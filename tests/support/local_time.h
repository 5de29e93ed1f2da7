// The time_t of a local date and time, with daylight saving time as the
// system's rules have it on that date: how the tests name file times.
#pragma once

#include <ctime>

inline std::time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm when{};
    when.tm_year = y - 1900;
    when.tm_mon = mo - 1;
    when.tm_mday = d;
    when.tm_hour = h;
    when.tm_min = mi;
    when.tm_sec = s;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

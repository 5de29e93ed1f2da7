// The system date and time.
#include <ctime>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"

using namespace platform::dos;

namespace {

std::tm local_now(long* hundredths) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    if (hundredths)
        *hundredths = now.tv_nsec / 10000000;
    return local;
}

bool valid_date(const dos_date_t& date) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1980 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    if (date.day > days[date.month - 1])
        return false;
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    return !(date.month == 2 && date.day == 29 && !leap);
}

}  // namespace

void dos_getdate(dos_date_t* date) {
    if (!date)
        return;
    const std::tm local = local_now(nullptr);
    date->day = static_cast<BYTE>(local.tm_mday);
    date->month = static_cast<BYTE>(local.tm_mon + 1);
    date->year = static_cast<WORD>(local.tm_year + 1900);
    date->dayofweek = static_cast<BYTE>(local.tm_wday);
}

void dos_gettime(dos_time_t* time) {
    if (!time)
        return;
    long hundredths = 0;
    const std::tm local = local_now(&hundredths);
    time->hour = static_cast<BYTE>(local.tm_hour);
    time->minute = static_cast<BYTE>(local.tm_min);
    time->second = static_cast<BYTE>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->hsecond = static_cast<BYTE>(hundredths);
}

int dos_setdate(const dos_date_t* date) {
    if (!date || !valid_date(*date))
        return fail(DOS_ERROR_INVALID_DATA);
    return fail(DOS_ERROR_ACCESS_DENIED);
}

int dos_settime(const dos_time_t* time) {
    if (!time || time->hour > 23 || time->minute > 59 || time->second > 59 || time->hsecond > 99)
        return fail(DOS_ERROR_INVALID_DATA);
    return fail(DOS_ERROR_ACCESS_DENIED);
}

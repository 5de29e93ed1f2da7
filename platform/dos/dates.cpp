/*
 * Converts between host times and packed DOS dates and times, both ways through the local time
 * zone. Packing always gives a result, clamping what the format cannot hold, while unpacking
 * refuses fields that name no real date or time and leaves the output untouched.
 */
#include "platform/dos/dates.h"

namespace platform::dos {

PackedTime pack_time(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local))
        return PackedTime{static_cast<WORD>((0 << 9) | (1 << 5) | 1), 0};
    if (local.tm_year < 80)
        return PackedTime{static_cast<WORD>((1 << 5) | 1), 0};
    // 207 stands for 2107, the last year that seven bits counted from 1980 can hold.
    if (local.tm_year > 207)
        return PackedTime{static_cast<WORD>((127 << 9) | (12 << 5) | 31),
                          static_cast<WORD>((23 << 11) | (59 << 5) | 29)};
    PackedTime packed;
    packed.date = static_cast<WORD>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // A leap second would otherwise pack as 30, which unpack_time refuses as 60 seconds.
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    packed.time = static_cast<WORD>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2));
    return packed;
}

bool unpack_time(PackedTime packed, std::time_t* t) {
    std::tm local{};
    local.tm_year = (packed.date >> 9) + 80;
    local.tm_mon = ((packed.date >> 5) & 0x0F) - 1;
    local.tm_mday = packed.date & 0x1F;
    local.tm_hour = packed.time >> 11;
    local.tm_min = (packed.time >> 5) & 0x3F;
    local.tm_sec = (packed.time & 0x1F) * 2;
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59
        || local.tm_sec > 58)
        return false;
    // Kept because mktime rewrites its argument. Only the date is compared afterwards, so an hour
    // skipped by daylight saving is accepted as mktime moves it.
    const std::tm wanted = local;
    const std::time_t result = mktime(&local);
    if (result == static_cast<std::time_t>(-1))
        return false;
    // mktime carries February 30 into March; such a date does not exist.
    if (local.tm_mday != wanted.tm_mday || local.tm_mon != wanted.tm_mon || local.tm_year != wanted.tm_year)
        return false;
    *t = result;
    return true;
}

}  // namespace platform::dos

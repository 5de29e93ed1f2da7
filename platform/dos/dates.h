// Packed DOS dates and times and the host times they stand for.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/types.h"

namespace platform::dos {

struct PackedTime {
    WORD date = 0;  // (year - 1980) << 9 | month << 5 | day
    WORD time = 0;  // hours << 11 | minutes << 5 | seconds / 2
};

// The packed local time of `t`, seconds rounded down to even; times before
// 1980 become 1980-01-01 00:00:00 and times after 2107 2107-12-31 23:59:58.
PackedTime pack_time(std::time_t t);
// The host time of a packed local date and time; none for a date or time
// that does not exist (month 13, 25 o'clock, February 30).
bool unpack_time(PackedTime packed, std::time_t* t);

}  // namespace platform::dos

// The system date and time.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/host_clock.h"
#include "platform/dos/ini_text.h"
#include "platform/dos/state.h"

using namespace platform::dos;

namespace {

// Bit number of CAP_SYS_TIME in the kernel's capability masks, so it serves as a shift count and
// not as a mask.
constexpr unsigned kCapSysTime = 25;

// Reads the effective capabilities of this process, so that a clock the
// process may not set is reported as such before anything is tried.
bool holds_sys_time() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            // The 7 skips "CapEff:"; strtoull passes over the white space after it and reads the
            // mask as hex without a prefix.
            const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (caps >> kCapSysTime) & 1;
        }
    }
    // With no readable status or no CapEff line, the clock counts as one that may not be set.
    return false;
}

class MachineClock final : public HostClock {
public:
    timespec now() const override {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t;
    }
    bool maySet() const override { return holds_sys_time(); }
    // Gives the errno value itself rather than -1, because set_local passes it on as the host
    // error.
    int set(const timespec& when) override { return clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno; }
};

// Null means the machine's own clock. The pointer is not owned, so a clock set here must outlive
// its use or be replaced first.
HostClock* g_clock = nullptr;

// Takes the date, time and hundredths from a single reading, so the hundredths belong to the
// second returned with them. 450000000 ns gives 45.
std::tm local_now(long* hundredths) {
    const timespec now = host_clock().now();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    if (hundredths)
        *hundredths = now.tv_nsec / 10000000;
    return local;
}

bool valid_date(const dos_date_t& date) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes the table below.
    if (date.year < 1980 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    // The table allows February 29 in every year; the leap test below then refuses it for a year
    // such as 1991.
    if (date.day > days[date.month - 1])
        return false;
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    return !(date.month == 2 && date.day == 29 && !leap);
}

// Sets the clock to the local time `local` (its fields after the change)
// with `nanoseconds` below the second.
int set_local(std::tm local, long nanoseconds) {
    if (dos_clockaccess() != DOS_CLOCK_SETTABLE)
        return fail(DOS_ERROR_ACCESS_DENIED);
    // The fields come from the present moment, with its daylight saving flag. With -1, mktime
    // works out the flag for the new date; a summer flag kept for a December date could shift the
    // time by an hour.
    local.tm_isdst = -1;
    const std::time_t t = mktime(&local);
    if (t == static_cast<std::time_t>(-1))
        return fail(DOS_ERROR_INVALID_DATA);
    timespec when{};
    when.tv_sec = t;
    when.tv_nsec = nanoseconds;
    if (const int error = host_clock().set(when); error != 0)
        return fail(Error{DOS_ERROR_ACCESS_DENIED, error});
    return 0;
}

}  // namespace

namespace platform::dos {

HostClock& machine_clock() {
    static MachineClock clock;
    return clock;
}

void set_host_clock(HostClock* clock) { g_clock = clock; }

HostClock& host_clock() { return g_clock ? *g_clock : machine_clock(); }

}  // namespace platform::dos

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

int dos_clockaccess() {
    // Only the exact value "1" enables setting. This is tested before the privilege, so a missing
    // setting is reported as not enabled even where the process could set the clock.
    if (system_ini_value("Session", "SetClock").value_or("") != "1")
        return DOS_CLOCK_NOT_ENABLED;
    return host_clock().maySet() ? DOS_CLOCK_SETTABLE : DOS_CLOCK_NOT_PERMITTED;
}

int dos_setdate(const dos_date_t* date) {
    if (!date || !valid_date(*date))
        return fail(DOS_ERROR_INVALID_DATA);
    // The time of day is carried over to the hundredth; anything finer is dropped.
    long hundredths = 0;
    std::tm local = local_now(&hundredths);
    local.tm_year = date->year - 1900;
    local.tm_mon = date->month - 1;
    local.tm_mday = date->day;
    return set_local(local, hundredths * 10000000);
}

int dos_settime(const dos_time_t* time) {
    if (!time || time->hour > 23 || time->minute > 59 || time->second > 59 || time->hsecond > 99)
        return fail(DOS_ERROR_INVALID_DATA);
    std::tm local = local_now(nullptr);
    local.tm_hour = time->hour;
    local.tm_min = time->minute;
    local.tm_sec = time->second;
    return set_local(local, static_cast<long>(time->hsecond) * 10000000);
}

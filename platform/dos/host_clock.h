// The host's wall clock behind the DOS date and time calls.
//
// dos_getdate and dos_gettime read the clock that is installed here, and
// dos_setdate and dos_settime set it; by default that is the machine's own
// real-time clock. A test installs a clock of its own, so that a program's
// request to set the date reaches that clock and never the machine's.
#pragma once

#include <ctime>

namespace platform::dos {

class HostClock {
public:
    virtual ~HostClock() = default;
    // The current time (as CLOCK_REALTIME counts it).
    virtual timespec now() const = 0;
    // Whether this process may set the clock at all.
    virtual bool maySet() const = 0;
    // Sets the clock; 0, or the errno of the refusal.
    virtual int set(const timespec& when) = 0;
};

// The machine's clock: CLOCK_REALTIME, settable with the CAP_SYS_TIME
// capability.
HostClock& machine_clock();

// The clock the date and time calls use; nullptr puts the machine's back.
void set_host_clock(HostClock* clock);
HostClock& host_clock();

}  // namespace platform::dos

// The DOS date and time calls on a clock of the test's own: what they read,
// and when and how they set it.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_clock.h"
#include "tests/support/local_time.h"

namespace {

using namespace platform::dos::testing;

// A clock that stands still: set records the wanted time in m_set but leaves m_now alone, so each
// later call starts again from the same moment.
class FakeClock final : public platform::dos::HostClock {
public:
    timespec now() const override { return m_now; }
    bool maySet() const override { return m_maySet; }
    int set(const timespec& when) override {
        // A refusal is returned before anything is recorded, so an empty m_set shows that no
        // setting succeeded.
        if (m_refusal != 0)
            return m_refusal;
        m_set = when;
        return 0;
    }

    // The 450000000 ns are the 45 hundredths that the reading test expects.
    timespec m_now{LocalTime(2020, 6, 15, 10, 20, 30), 450000000};
    bool m_maySet = true;
    int m_refusal = 0;
    std::optional<timespec> m_set;
};

class DosClockSeam : public PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        platform::dos::set_host_clock(&clock);
    }
    void TearDown() override {
        // Null brings the machine clock back, so that no pointer to this fixture's member stays
        // behind once the fixture is destroyed.
        platform::dos::set_host_clock(nullptr);
        PrefixTest::TearDown();
    }
    void SetClock(const char* value) {
        write_bytes(windows() / "SYSTEM.INI", std::string("[Session]\r\nSetClock=") + value + "\r\n");
    }

    FakeClock clock;
};

TEST_F(DosClockSeam, DateAndTimeAreReadFromTheClock) {
    dos_date_t date;
    dos_time_t time;
    dos_getdate(&date);
    dos_gettime(&time);
    EXPECT_EQ(date.year, 2020);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(time.minute, 20);
    EXPECT_EQ(time.second, 30);
    EXPECT_EQ(time.hsecond, 45);
}

TEST_F(DosClockSeam, TheClockIsLeftAloneUnlessTheSettingAndThePrivilegeAllow) {
    const dos_time_t evening = {18, 30, 0, 0};
    struct Case {
        const char* setting;  // nullptr: no SYSTEM.INI
        bool maySet;
        int refusal;
        int access;
    };
    // The order matters: the first case needs SYSTEM.INI not yet written, and each later case
    // replaces the file. The last one passes dos_clockaccess and fails only when the clock's set
    // returns EPERM, yet the program sees the same error code.
    const Case cases[] = {
        {nullptr, true, 0, DOS_CLOCK_NOT_ENABLED}, {"0", true, 0, DOS_CLOCK_NOT_ENABLED},
        {"yes", true, 0, DOS_CLOCK_NOT_ENABLED},   {"1", false, 0, DOS_CLOCK_NOT_PERMITTED},
        {"1", true, EPERM, DOS_CLOCK_SETTABLE},  // allowed, yet the host refuses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        if (c.setting)
            SetClock(c.setting);
        clock.m_maySet = c.maySet;
        clock.m_refusal = c.refusal;
        EXPECT_EQ(dos_clockaccess(), c.access);
        EXPECT_EQ(dos_settime(&evening), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
        EXPECT_FALSE(clock.m_set.has_value());
    }
}

TEST_F(DosClockSeam, SettingTheTimeKeepsTheDateAndTheOtherWayRound) {
    SetClock("1");
    EXPECT_EQ(dos_clockaccess(), DOS_CLOCK_SETTABLE);
    const dos_time_t evening = {18, 30, 0, 0};
    ASSERT_EQ(dos_settime(&evening), 0);
    ASSERT_TRUE(clock.m_set.has_value());
    EXPECT_EQ(clock.m_set->tv_sec, LocalTime(2020, 6, 15, 18, 30, 0));
    EXPECT_EQ(clock.m_set->tv_nsec, 0);

    // The fields run day, month, year, day of week; dos_setdate does not read the last.
    const dos_date_t christmasEve = {24, 12, 1991, 0};
    ASSERT_EQ(dos_setdate(&christmasEve), 0);
    // The time is 10:20:30 and not 18:30, because the fake clock did not move when the evening was
    // set. June to December also crosses a possible daylight saving change, which must not shift
    // the hour.
    EXPECT_EQ(clock.m_set->tv_sec, LocalTime(1991, 12, 24, 10, 20, 30));
    EXPECT_EQ(clock.m_set->tv_nsec, 450000000);

    // Emptied so that the last check sees only the two refused calls. 1991 is no leap year, and
    // hour 24 is out of range.
    clock.m_set.reset();
    const dos_date_t missing = {29, 2, 1991, 0};
    EXPECT_EQ(dos_setdate(&missing), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_DATA);
    const dos_time_t late = {24, 0, 0, 0};
    EXPECT_EQ(dos_settime(&late), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_DATA);
    EXPECT_FALSE(clock.m_set.has_value());
}

}  // namespace

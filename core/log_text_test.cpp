#include <gtest/gtest.h>

#include "core/status_log.h"

namespace {

std::tm Moment(int year, int month, int day, int wday, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = wday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(LogText, DateAndTimeTexts) {
    EXPECT_EQ(FormatLogDate(Moment(2026, 1, 2, 5, 14, 5, 9)), "Fri Jan 02");
    EXPECT_EQ(FormatLogTime(Moment(2026, 1, 2, 5, 14, 5, 9)), "14:05:09");
    EXPECT_EQ(FormatLogDate(Moment(2026, 12, 31, 4, 0, 0, 0)), "Thu Dec 31");
    EXPECT_EQ(FormatLogTime(Moment(2026, 12, 31, 4, 0, 0, 0)), "00:00:00");
    // As "%02d" would write any field, out of range or not.
    EXPECT_EQ(FormatLogDate(Moment(2026, 13, 105, 9, 0, 0, 0)), "Sun Jan 05");
    EXPECT_EQ(FormatLogTime(Moment(2026, 1, 1, 0, 123, -5, -15)), "23:-5:-15");
    // The live texts have the fixed widths the clock panel relies on.
    EXPECT_EQ(std::string(LogDateText()).size(), 10u);
    EXPECT_EQ(std::string(LogTimeText()).size(), 8u);
}

TEST(LogText, EntryAndBannerLayout) {
    EXPECT_EQ(FormatLogEntry("Thu Jan 02", "14:05:09", " EXECUTING: NOTEPAD.EXE"),
              "\n      Thu Jan 02 14:05:09 - EXECUTING: NOTEPAD.EXE");
    EXPECT_EQ(FormatBannerStart(true), "\n\n::: Palvern 2.10a, main window started as ");
    EXPECT_EQ(FormatBannerStart(false), "\n\n::: Palvern 2.10a, additional window started as ");
    EXPECT_EQ(FormatBannerEnd(true, "Thu Jan 02", "14:05:09"),
              "\n::: the main Windows shell on Thu Jan 02 at 14:05:09  ");
    EXPECT_EQ(FormatBannerEnd(false, "Thu Jan 02", "14:05:09"),
              "\n::: an ordinary Windows application on Thu Jan 02 at 14:05:09  ");
}

TEST(LogText, OverlongEntryIsCutAt255Characters) {
    std::string entry = " COPYING: " + std::string(600, 'x');
    std::string record = FormatLogEntry("Thu Jan 02", "14:05:09", entry.c_str());
    EXPECT_EQ(record.size(), 255u);
    EXPECT_EQ(record.substr(0, 31), "\n      Thu Jan 02 14:05:09 - CO");
}

}  // namespace

#include "accessories/clock_panel.h"

#include <gtest/gtest.h>

namespace {

struct FigureCase {
    std::uint64_t bytes;
    std::uint64_t mbAbove;
    const char* expected;
};

TEST(ClockPanel, SizeFiguresFollowTheKilobyteAndMegabyteRules) {
    const FigureCase cases[] = {
        {1048576, CLOCK_MEMORY_MB_ABOVE, "   1024.00 KB"},  // memory: exactly 1 MB is still KB
        {1048577, CLOCK_MEMORY_MB_ABOVE, "      1.00 MB"},
        {1048600, CLOCK_DISK_MB_ABOVE, "   1024.02 KB"},  // disk: the limit is 1,048,676
        {1048676, CLOCK_DISK_MB_ABOVE, "   1024.09 KB"},
        {1048677, CLOCK_DISK_MB_ABOVE, "      1.00 MB"},
        {1500000, CLOCK_DISK_MB_ABOVE, "      1.43 MB"},
        {5000, CLOCK_DISK_MB_ABOVE, "      4.88 KB"},
        {0, CLOCK_DISK_MB_ABOVE, "      0.00 KB"},
        // True 64-bit figures: 5 TB of free disk widens the number, never wraps.
        {5497558138880ull, CLOCK_DISK_MB_ABOVE, "5242880.00 MB"},
        {20ull << 40, CLOCK_DISK_MB_ABOVE, "20971520.00 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSizeFigure(c.bytes, c.mbAbove), c.expected) << c.bytes << " bytes";
}

TEST(ClockPanel, PanelTextHasFourRightAlignedLines) {
    EXPECT_EQ(FormatClockPanelText("Thu Jan 02", "14:05:09", 1048577, 5000),
              "Thu Jan 02 \n  14:05:09 \n      1.00 MB \n      4.88 KB ");
}

}  // namespace

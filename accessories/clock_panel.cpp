#include "accessories/clock_panel.h"

#include <cinttypes>
#include <cstdio>

std::string FormatSizeFigure(std::uint64_t bytes, std::uint64_t mbAbove)
{
    const std::uint64_t unit = bytes > mbAbove ? 1048576 : 1024;
    const std::uint64_t whole = bytes / unit;
    const std::uint64_t hundredths = (bytes % unit) * 100 / unit;
    char text[48];
    std::snprintf(text, sizeof text, "%7" PRIu64 ".%02" PRIu64 " %s", whole, hundredths,
                  unit == 1048576 ? "MB" : "KB");
    return text;
}

std::string FormatClockPanelText(const char* dateText, const char* timeText, std::uint64_t freeMemory,
                                 std::uint64_t freeDisk)
{
    char head[64];
    std::snprintf(head, sizeof head, "%10s \n%10s \n", dateText, timeText);
    return head + FormatSizeFigure(freeMemory, CLOCK_MEMORY_MB_ABOVE) + " \n" +
           FormatSizeFigure(freeDisk, CLOCK_DISK_MB_ABOVE) + " ";
}

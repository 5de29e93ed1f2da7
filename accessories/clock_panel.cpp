#include "accessories/clock_panel.h"

#include <ctime>
#include <string_view>

#include "accessories/alarms.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"
#include "resources/PALVERN.H"

namespace {

// `text` after blanks that make it `width` wide, as "%*s" writes it.
void AppendRightAligned(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out.append(text);
}

}  // namespace

// Put together without the printf family: the clock formats these once a
// second, and a call of it costs more than the rest of the tick's text.
std::string FormatSizeFigure(std::uint64_t bytes, std::uint64_t mbAbove) {
    const std::uint64_t unit = bytes > mbAbove ? 1048576 : 1024;
    const std::uint64_t whole = bytes / unit;
    const std::uint64_t hundredths = (bytes % unit) * 100 / unit;
    std::string text;
    text.reserve(16);
    AppendRightAligned(text, std::to_string(whole), 7);
    text += '.';
    text += static_cast<char>('0' + hundredths / 10);
    text += static_cast<char>('0' + hundredths % 10);
    text += unit == 1048576 ? " MB" : " KB";
    return text;
}

std::string FormatClockPanelText(const char* dateText, const char* timeText, std::uint64_t freeMemory,
                                 std::uint64_t freeDisk) {
    std::string text;
    text.reserve(64);
    AppendRightAligned(text, dateText, 10);
    text += " \n";
    AppendRightAligned(text, timeText, 10);
    text += " \n";
    text += FormatSizeFigure(freeMemory, CLOCK_MEMORY_MB_ABOVE);
    text += " \n";
    text += FormatSizeFigure(freeDisk, CLOCK_DISK_MB_ABOVE);
    text += ' ';
    return text;
}

namespace {

// The last measured free space of the current drive.
std::uint64_t g_diskFree = 0;

// The timer was started at start-up.
bool g_ticking = false;

// Measures the figures and draws them into the panel, the date and time
// those of `now`.
void RefreshPanel(const std::tm& now) {
    if (Shell.CurrentDriveFixed || Shell.DiskInfoStale) {
        dos_diskfree_t info;
        g_diskFree = dos_getdiskfree(0, &info) == 0 ? info.avail_bytes : 0;
        Shell.DiskInfoStale = 0;
    }
    // The true figure: the 32-bit GetFreeSpace stops at 4 GiB - 1, which a
    // machine of today passes, and the panel widens where the number does.
    const std::uint64_t freeMemory = GetFreeSpace64();

    if (!Shell.ClockPanel)
        return;
    const std::string date = FormatLogDate(now);
    const std::string time = FormatLogTime(now);
    const std::string text = FormatClockPanelText(date.c_str(), time.c_str(), freeMemory, g_diskFree);
    RECT area;
    GetClientRect(Shell.ClockPanel, &area);
    HDC dc = GetDC(Shell.ClockPanel);
    if (!dc)
        return;
    // Cleared first, so that a shorter figure leaves nothing of a longer one.
    FillRect(dc, &area, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_RIGHT);
    ReleaseDC(Shell.ClockPanel, dc);
}

void CheckAlarmsAt(const std::tm& now) {
    dos_date_t today;
    today.day = static_cast<BYTE>(now.tm_mday);
    today.month = static_cast<BYTE>(now.tm_mon + 1);
    today.year = static_cast<WORD>(now.tm_year + 1900);
    today.dayofweek = static_cast<BYTE>(now.tm_wday);
    CheckAlarms(today, now.tm_hour, now.tm_min);
}

}  // namespace

BOOL StartClockTimer() {
    g_ticking = SetTimer(Shell.ClockPanel, IDT_CLOCK, 1000, UPDATERAM) != 0;
    return g_ticking ? TRUE : FALSE;
}

void DrawClockPanel() {
    if (g_ticking)
        RefreshPanel(LocalNow());
}

void UPDATERAM(HWND, UINT message, UINT, DWORD) {
    if (message != WM_TIMER)
        return;
    // One reading of the clock for the panel and the alarms: they agree on
    // the minute, and the date shown is that of the time beside it.
    const std::tm now = LocalNow();
    RefreshPanel(now);
    CheckAlarmsAt(now);
}

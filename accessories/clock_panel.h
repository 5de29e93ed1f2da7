// The clock panel of the main window: date, time, free memory and free disk
// space, redrawn once a second by the timer procedure UPDATERAM on timer 1
// of the ClockPanel control.
//
// The free space of a fixed disk is measured at every tick; that of any
// other drive only when DiskInfoStale asks for it (a directory or drive
// change, a list rebuild, a click on the Disk label), so that the clock
// never wakes a removable or network drive once a second.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

// Byte counts above these are shown in MB; at or below, in KB.
constexpr std::uint64_t CLOCK_MEMORY_MB_ABOVE = 1048576;
constexpr std::uint64_t CLOCK_DISK_MB_ABOVE = 1048676;

// "%7ld.%02ld KB" or "... MB" for a byte count, with the fraction dropped;
// the whole part widens past seven digits where the figure needs it.
std::string FormatSizeFigure(std::uint64_t bytes, std::uint64_t mbAbove);

// The four lines of the panel, each ending in one blank.
std::string FormatClockPanelText(const char* dateText, const char* timeText, std::uint64_t freeMemory,
                                 std::uint64_t freeDisk);

// Starts the one-second timer 1 of ClockPanel; FALSE when no timer is left.
BOOL StartClockTimer();

// Measures the figures as a tick does and draws the panel at once, while the
// timer runs (without one the figures are never shown). The main window
// calls it when it paints, so that the panel is not blank until the next
// tick (the panel's own paint clears what was drawn into it).
void DrawClockPanel();

// The timer procedure of the clock panel.
void UPDATERAM(HWND window, UINT message, UINT timerId, DWORD systemTime);

// What the two searches share while they fill their lists: the program-wide
// match count, the way a result line reaches its list, and the two ways a
// search ends early.
//
// A search runs inside its dialog's initialisation, on the program's one
// thread. With ShareTime on it lets other work run between steps through the
// message pump; an Esc pressed meanwhile stops it. A list that refuses a
// line (the list box is full) stops it too. Either way the lines found so far
// stay in the list, and the dialog says why the search ended early.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

// The lines added to a result list since the dialog started, the header
// line not counted.
extern int SearchMatchCount;

enum class SearchStop {
    None,      // the search ran to its end
    Escape,    // the person pressed Esc
    ListFull,  // the list box took no more lines
};

// Why the search that ran last ended; set to None when a dialog starts.
extern SearchStop SearchStopReason;

// The length of the longest line counted so far.
extern int SearchLongestLine;

// Starts a search: the count and the longest line at 0, no reason to stop.
void BeginSearch();

// Adds one result line to the list and counts it. False when the list
// refused it: the search stops (SearchStopReason says so).
bool AddResultLine(HWND list, const std::string& line);
// The same for a line of a found entry in long-name mode, keeping its exact
// name beside it (the line may show it cut).
bool AddResultLine(HWND list, const std::string& line, const std::string& keptName);

// The name kept for line `index` of a result list; none for a line that
// keeps none.
std::optional<std::string> KeptResultName(HWND list, int index);

// The step between two files or entries: with ShareTime on, the waiting
// messages are handled every few milliseconds (WalkPace, counted from
// BeginSearch) and an Esc among them stops the search. True when
// the search is to stop.
bool SearchShouldStop();

// Tells, in a box owned by `owner`, why the search ended early and how many
// `what` ("Lines", "Files") it had found; nothing when it ran to its end.
void ReportEarlyStop(HWND owner, const char* what);

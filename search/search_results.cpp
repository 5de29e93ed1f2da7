#include "search/search_results.h"

#include <algorithm>
#include <vector>

#include "core/settings.h"
#include "core/share_pace.h"
#include "core/status_log.h"
#include "platform/api.h"

int SearchMatchCount = 0;
SearchStop SearchStopReason = SearchStop::None;
int SearchLongestLine = 0;

namespace {

// The names kept for result lines since the search began; a line's item
// data is its name's number plus one.
std::vector<std::string> g_resultNames;

// With ShareTime on, the messages are served every few milliseconds of the
// search rather than after every entry or block.
WalkPace g_pace;

}  // namespace

void BeginSearch() {
    SearchMatchCount = 0;
    SearchLongestLine = 0;
    SearchStopReason = SearchStop::None;
    g_resultNames.clear();
    g_pace = WalkPace();
}

namespace {

// Adds and counts a line; its index, or -1 when the list refused it.
LRESULT AddCountedLine(HWND list, const std::string& line) {
    const LRESULT added = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (added < 0) {
        SearchStopReason = SearchStop::ListFull;
        return -1;
    }
    ++SearchMatchCount;
    SearchLongestLine = std::max(SearchLongestLine, static_cast<int>(line.size()));
    return added;
}

}  // namespace

bool AddResultLine(HWND list, const std::string& line) { return AddCountedLine(list, line) >= 0; }

bool AddResultLine(HWND list, const std::string& line, const std::string& keptName) {
    const LRESULT index = AddCountedLine(list, line);
    if (index < 0)
        return false;
    g_resultNames.push_back(keptName);
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(g_resultNames.size()));
    return true;
}

std::optional<std::string> KeptResultName(HWND list, int index) {
    const LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == LB_ERR || data <= 0 || static_cast<std::size_t>(data) > g_resultNames.size())
        return std::nullopt;
    return g_resultNames[static_cast<std::size_t>(data) - 1];
}

bool SearchShouldStop() {
    if (SearchStopReason != SearchStop::None)
        return true;
    if (UserSettings.ShareTime && g_pace.entryDone()) {
        if (PumpMessagesUntilEscape())
            SearchStopReason = SearchStop::Escape;
        g_pace.served();
    }
    return SearchStopReason != SearchStop::None;
}

void ReportEarlyStop(HWND owner, const char* what) {
    switch (SearchStopReason) {
    case SearchStop::None: return;
    case SearchStop::Escape:
        MessageBoxPrintf(owner, "Search Stopped", MB_ICONINFORMATION | MB_OK,
                         "The search was stopped with Esc.  %s found until then: %d.", what, SearchMatchCount);
        return;
    case SearchStop::ListFull:
        MessageBoxPrintf(owner, "Search Stopped", MB_ICONINFORMATION | MB_OK,
                         "The list is full, so the search stopped.  %s found: %d.", what, SearchMatchCount);
        return;
    }
}

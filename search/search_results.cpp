#include "search/search_results.h"

#include <algorithm>

#include "core/settings.h"
#include "core/status_log.h"
#include "platform/api.h"

int SearchMatchCount = 0;
SearchStop SearchStopReason = SearchStop::None;
int SearchLongestLine = 0;

void BeginSearch() {
    SearchMatchCount = 0;
    SearchLongestLine = 0;
    SearchStopReason = SearchStop::None;
}

bool AddResultLine(HWND list, const std::string& line) {
    const LRESULT added = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (added < 0) {
        SearchStopReason = SearchStop::ListFull;
        return false;
    }
    ++SearchMatchCount;
    SearchLongestLine = std::max(SearchLongestLine, static_cast<int>(line.size()));
    return true;
}

bool SearchShouldStop() {
    if (SearchStopReason != SearchStop::None)
        return true;
    if (UserSettings.ShareTime && PumpMessagesUntilEscape())
        SearchStopReason = SearchStop::Escape;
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

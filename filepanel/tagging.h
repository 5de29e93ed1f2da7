// Tagging: the selection state of the file list's entry lines.
//
// A tag is nothing but the extended-selection flag of a line of the list box
// FileListBox; there is no other record of it, and every rebuild of the list
// drops all tags. The entry lines are the indexes 0 to LB_GETCOUNT minus
// DriveLineCount minus 1; the bulk commands never read or change a drive
// line. TagAll, InvertTags and TagByName act on file lines only, so a
// directory line keeps the tag the user gave it and the volume line is never
// tagged; UntagAll clears every entry line; ToggleTag flips the current line
// whatever its kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// The longest pattern the TAGFILES dialog reads.
constexpr int MAX_TAG_PATTERN = 12;

void TagAll();
void UntagAll();
void InvertTags();
void ToggleTag();

// Opens the TAGFILES dialog, owned by the main window; OK tags the file lines
// whose name matches the typed pattern (tags already present stay).
void TagByName();
BOOL TAGFILESPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The message box "Tagged Files" owned by ownerWindow: the number of tagged
// entry lines (the volume line left out) and the bytes their size columns
// stand for, summed in 64 bits.
void ShowTaggedTotal(HWND ownerWindow);

// The text of that box for a count and a total.
std::string TaggedTotalText(int count, unsigned long long total);

// The names of the tagged file lines, in list order, joined by single
// blanks: each name costs its length plus one of `room`, and the first name
// that no longer fits ends the list, so the text holds at most room - 1
// characters. Directory lines and the volume line are passed over. Returns
// out.
std::string& ListTaggedNames(std::string& out, WORD room);
// The same names, each whole (a long name may hold blanks).
std::vector<std::string> TaggedNameList(WORD room);

// 1 when `name` (with its extension) matches `pattern`, else 0. A final "."
// of the pattern is ignored; "?" matches any one character, the period
// included, but never a missing one; "*" takes the name up to its next "."
// (or its end); letters match in either case.
int MatchWildcard(const char* name, const char* pattern);

// The same for a long name: "*" takes any run of characters, periods
// included, "?" one byte, ASCII letters match in either case; "*.*" matches
// every name, a final ".*" may also match nothing ("readme.*" matches
// "readme"), and a final "." asks for a name without a period ("*." the
// names without an extension).
bool MatchLongWildcard(std::string_view name, std::string_view pattern);

// The wildcard match of the name mode the DOS services are in.
bool MatchNameWildcard(std::string_view name, const char* pattern);

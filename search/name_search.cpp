#include "search/name_search.h"

#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "filepanel/tagging.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "search/search_results.h"

namespace {

constexpr std::size_t kWhereLineColumns = 45;

std::string PathOf(const std::string& directory, const char* name) {
    std::string path = directory;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + name;
}

// The status line names the directory while the search is in it, without a
// log entry for each.
void ShowSearchedDirectory(const std::string& directory) {
    if (!UserSettings.ShareTime || !Shell.StatusLine)
        return;
    const std::string text = " SEARCHING: " + platform::text::lowerAscii(directory);
    SetWindowText(Shell.StatusLine, text.c_str());
}

// Lists the matching files of the open directory `dir`, whose full path is
// `directory`, and walks its subdirectories; false once the search stops.
bool WalkDirectory(HWND list, int dir, const std::string& directory, const char* pattern) {
    ShowSearchedDirectory(directory);
    dos_find_t entry;
    while (dos_readdir(dir, &entry) == 0) {
        if (entry.attrib & DOS_A_SUBDIR) {
            const std::string child = PathOf(directory, entry.name);
            if (child.size() <= MAX_DIRECTORY_TEXT) {
                const int sub = dos_opendirat(dir, entry.name, DOS_DIR_SAMEDEVICE);
                if (sub >= 0) {
                    const bool goOn = WalkDirectory(list, sub, child, pattern);
                    dos_closedir(sub);
                    if (!goOn)
                        return false;
                    ShowSearchedDirectory(directory);
                }
            }
        } else if (MatchWildcard(entry.name, pattern)) {
            // The listing knows names and kinds; the line wants the
            // attributes, date, time and size the find services report (a
            // link's target's, as the file list shows it).
            dos_find_t found;
            if (dos_statat(dir, entry.name, &found) == 0 && !(found.attrib & (DOS_A_SUBDIR | DOS_A_VOLID))
                && !AddResultLine(list, FormatWhereLine(found, directory)))
                return false;
        }
        if (SearchShouldStop())
            return false;
    }
    return true;
}

}  // namespace

std::string FormatWhereLine(const dos_find_t& found, const std::string& directory) {
    std::string line = FormatListLine(found);
    line.resize(kWhereLineColumns, ' ');
    line += platform::text::lowerAscii(directory.substr(0, MAX_DIRECTORY_TEXT));
    return line;
}

void WalkDriveForName(HWND list, const char* pattern, const char* top) {
    const int dir = dos_opendir(top, DOS_DIR_NOFOLLOW);
    if (dir < 0)
        return;
    WalkDirectory(list, dir, top, pattern);
    dos_closedir(dir);
}

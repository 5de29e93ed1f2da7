#include "search/name_search.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "filepanel/tagging.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "search/search_results.h"

namespace {

std::string PathOf(const std::string& directory, const std::string& name) {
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
    const std::string text = " SEARCHING: " + (dos_getlongnames() ? directory : platform::text::lowerAscii(directory));
    SetWindowText(Shell.StatusLine, text.c_str());
}

// The directories the search has entered below the one it started in,
// deepest last, and the full path of the deepest: one path for the whole
// walk, which each level lengthens on the way down and shortens again on
// the way back.
class SearchedLevels {
public:
    SearchedLevels(int top, std::string topPath) : m_top(top), m_path(std::move(topPath)) {}
    SearchedLevels(const SearchedLevels&) = delete;
    SearchedLevels& operator=(const SearchedLevels&) = delete;
    ~SearchedLevels() {
        while (!AtTop())
            Leave();
    }

    bool AtTop() const { return m_levels.empty(); }
    int Current() const { return m_levels.empty() ? m_top : m_levels.back().Handle; }
    const std::string& Path() const { return m_path; }

    void Enter(int handle, std::string path) {
        m_levels.push_back({handle, m_path.size()});
        m_path = std::move(path);
    }

    void Leave() {
        dos_closedir(m_levels.back().Handle);
        m_path.resize(m_levels.back().PathAbove);
        m_levels.pop_back();
    }

private:
    struct Level {
        int Handle;
        std::size_t PathAbove;  // the length of the path of the level above
    };

    int m_top;
    std::string m_path;
    std::vector<Level> m_levels;
};

// Lists the matching files of the tree of the open directory `top`, whose
// full path is `topPath`, depth first, until the search stops.
void WalkTree(HWND list, int top, const std::string& topPath, const char* pattern) {
    SearchedLevels levels(top, topPath);
    ShowSearchedDirectory(levels.Path());
    dos_find_t entry;
    for (;;) {
        const int dir = levels.Current();
        if (dos_readdir(dir, &entry) != 0) {
            if (levels.AtTop())
                return;
            levels.Leave();
            ShowSearchedDirectory(levels.Path());
        } else if (entry.attrib & DOS_A_SUBDIR) {
            const std::string name = ReachName(entry);
            std::string child = PathOf(levels.Path(), name);
            if (child.size() <= MaxDirectoryText()) {
                const int sub = dos_opendirat(dir, name.c_str(), DOS_DIR_SAMEDEVICE);
                if (sub >= 0) {
                    levels.Enter(sub, std::move(child));
                    ShowSearchedDirectory(levels.Path());
                    continue;
                }
            }
        } else if (dos_getlongnames() ? MatchLongWildcard(entry.host_name, pattern)
                                      : MatchWildcard(entry.name, pattern) != 0) {
            // The listing knows names and kinds; the line wants the
            // attributes, date, time and size the find services report (a
            // link's target's, as the file list shows it).
            const std::string name = ReachName(entry);
            dos_find_t found;
            if (dos_statat(dir, name.c_str(), &found) == 0 && !(found.attrib & (DOS_A_SUBDIR | DOS_A_VOLID))) {
                const bool added = dos_getlongnames()
                                       ? AddResultLine(list, FormatLongWhereLine(found, entry.host_name, levels.Path()),
                                                       PathOf(levels.Path(), name))
                                       : AddResultLine(list, FormatWhereLine(found, levels.Path()));
                if (!added)
                    return;
            }
        }
        if (SearchShouldStop())
            return;
    }
}

}  // namespace

std::string FormatWhereLine(const dos_find_t& found, const std::string& directory) {
    std::string line = FormatListLine(found);
    line.resize(WHERE_DIRECTORY_COLUMN, ' ');
    line += platform::text::lowerAscii(directory.substr(0, MAX_DIRECTORY_TEXT));
    return line;
}

std::string FormatLongWhereLine(const dos_find_t& found, const std::string& hostName, const std::string& directory) {
    const std::string entry = FormatLongListLine(ToListEntry(found), hostName, SHORT_NAME_COLUMN);
    // Cut by cells, never inside a character: a long name's line holds
    // more bytes than cells.
    std::string line(entry.size() + WHERE_DIRECTORY_COLUMN + 1, '\0');
    const int written =
        FitTextToCells(entry.c_str(), static_cast<int>(entry.size()), static_cast<int>(WHERE_DIRECTORY_COLUMN),
                       line.data(), static_cast<int>(line.size()));
    line.resize(static_cast<std::size_t>(std::max(written, 0)));
    line += directory;
    return line;
}

void WalkDriveForName(HWND list, const char* pattern, const char* top) {
    const int dir = dos_opendir(top, DOS_DIR_NOFOLLOW);
    if (dir < 0)
        return;
    WalkTree(list, dir, top, pattern);
    dos_closedir(dir);
}

#include "fileops/delete_tree.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/share_pace.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "platform/api.h"

namespace {

// SAFE mode: the program's other windows stay alive during a long walk,
// served every few milliseconds (WalkPace). A removal is marked as under
// way meanwhile, so that no other file command starts in its middle; a
// measurement changes nothing and leaves whatever mark it runs under as it
// is.
void ShareTimeAfterRemoval(WalkPace& pace) {
    if (!UserSettings.ShareTime || !pace.entryDone())
        return;
    ShareTimeDuring(FileOperation::DeleteTree);
    pace.served();
}

void ShareTimeAfterMeasure(WalkPace& pace) {
    if (!UserSettings.ShareTime || !pace.entryDone())
        return;
    PumpMessages();
    pace.served();
}

// Whether `dir` names a symbolic link (to a directory, as a directory line
// of the list may be).
bool IsLink(const char* dir) {
    dos_find_t found;
    if (dos_findfirst(dir, DOS_A_SUBDIR | DOS_A_HIDDEN | DOS_A_SYSTEM, &found) != 0)
        return false;
    const bool link = found.is_link != 0;
    dos_findclose(&found);
    return link;
}

// Whether the last failed call met an entry that is gone: something else
// removed it while the walk let other commands run, so nothing is left.
bool EntryGone() {
    const int error = dos_lasterror();
    return error == DOS_ERROR_FILE_NOT_FOUND || error == DOS_ERROR_PATH_NOT_FOUND;
}

// The directories a walk has entered below the one it started in, deepest
// last, each with its name in the directory above. The walk goes down and
// back up by this list, not by calls within calls, so a tree of any depth
// costs a few bytes a level here and no stack.
class LevelsBelow {
public:
    explicit LevelsBelow(int top) : m_top(top) {}

    bool AtTop() const { return m_levels.empty(); }
    int Current() const { return m_levels.empty() ? m_top : m_levels.back().Handle; }

    void Enter(int handle, const char* name) {
        Level level{handle, {}};
        std::string_view(name).copy(level.Name, sizeof level.Name - 1);
        m_levels.push_back(level);
    }

    // Closes the deepest directory and returns its name, Current() being
    // the one above it again.
    std::string Leave() {
        const Level left = m_levels.back();
        m_levels.pop_back();
        dos_closedir(left.Handle);
        return left.Name;
    }

private:
    struct Level {
        int Handle;
        char Name[13];
    };

    int m_top;
    std::vector<Level> m_levels;
};

// Whether the listing that just ended was read to its end, rather than
// refused by a directory that lost its way back into the tree.
bool ListedToTheEnd() { return dos_lasterror() == DOS_ERROR_NO_MORE_FILES; }

// Removes everything in the open directory `top`, subdirectories depth
// first: each goes as soon as it is empty.
void RemoveEntries(int top, TreeRemoval& removal) {
    LevelsBelow levels(top);
    WalkPace pace;
    dos_find_t entry;
    for (;;) {
        const int directory = levels.Current();
        if (dos_readdir(directory, &entry) != 0) {
            if (!ListedToTheEnd())
                ++removal.Unreadable;
            if (levels.AtTop())
                return;
            const std::string name = levels.Leave();
            ShowPassingStatus("KILLING: directory %s", name.c_str());
            if (dos_rmdirat(levels.Current(), name.c_str()) != 0 && !EntryGone())
                ++removal.DirectoriesLeft;
            ShowPassingStatus("%s", "");
        } else if ((entry.attrib & DOS_A_SUBDIR) && !entry.is_link) {
            const std::string name = ReachName(entry);
            ShowPassingStatus("KILLING: directory %s", name.c_str());
            const int below = dos_opendirat(directory, name.c_str(), 0);
            if (below >= 0) {
                levels.Enter(below, name.c_str());
                continue;
            }
            // Nothing in a directory that cannot be entered is deleted.
            if (!EntryGone()) {
                ++removal.Unreadable;
                ++removal.DirectoriesLeft;
            }
        } else {
            // A link, to a directory or not, goes as a link; a read-only
            // file goes too, as if its attribute had been cleared first.
            const std::string name = ReachName(entry);
            ShowPassingStatus("DELETING: file %s", name.c_str());
            if (dos_unlinkat(directory, name.c_str(), DOS_UNLINK_READONLY) != 0 && !EntryGone())
                ++removal.FilesLeft;
        }
        ShareTimeAfterRemoval(pace);
    }
}

// Counts everything in the open directory `top`, subdirectories depth first.
void MeasureEntries(int top, TreeMeasure& measure) {
    LevelsBelow levels(top);
    WalkPace pace;
    dos_find_t entry;
    for (;;) {
        const int directory = levels.Current();
        if (dos_readdir(directory, &entry) != 0) {
            if (!ListedToTheEnd())
                ++measure.Unreadable;
            if (levels.AtTop())
                return;
            levels.Leave();
            ShowPassingStatus("%s", "");
        } else if ((entry.attrib & DOS_A_SUBDIR) && !entry.is_link) {
            ++measure.Subdirectories;
            const std::string name = ReachName(entry);
            const int below = dos_opendirat(directory, name.c_str(), DOS_DIR_STAT);
            if (below >= 0) {
                ShowPassingStatus("MEASURING: directory %s", name.c_str());
                levels.Enter(below, name.c_str());
                continue;
            }
            if (dos_lasterror() != DOS_ERROR_PATH_NOT_FOUND)
                ++measure.Unreadable;
        } else {
            ++measure.Files;
            measure.Bytes += entry.size64;
        }
        ShareTimeAfterMeasure(pace);
    }
}

}  // namespace

TreeRemoval RemoveTree(const char* dir) {
    TreeRemoval removal;
    if (!dir || !*dir)
        return removal;
    // A command run while the walk shares time may change the current
    // directory; the directory removed at the end is the one walked.
    char full[DOS_MAX_PATH];
    if (!dos_fullpath(full, dir, sizeof full))
        return removal;
    if (!UserSettings.ShareTime)
        SetCursor(Shell.BusyCursor);
    const int directory = dos_opendir(full, DOS_DIR_NOFOLLOW);
    if (directory >= 0) {
        RemoveEntries(directory, removal);
        dos_closedir(directory);
        ShowStatus("KILLING: directory %s", dir);
        if (dos_rmdir(full) != 0)
            ++removal.DirectoriesLeft;
    } else if (IsLink(full)) {
        // The link goes; what it points to is no part of the tree.
        ShowStatus("KILLING: directory %s", dir);
        if (dos_rmdir(full) != 0 && dos_unlink(full) != 0)
            ++removal.DirectoriesLeft;
    } else {
        unsigned attributes = 0;
        if (dos_getfileattr(full, &attributes) == 0 && (attributes & DOS_A_SUBDIR)) {
            ++removal.Unreadable;
            ++removal.DirectoriesLeft;
        }
    }
    ShowStatus("%s", "");
    SetCursor(Shell.ArrowCursor);
    return removal;
}

void MeasureTree(const char* dir, TreeMeasure& measure) {
    if (!dir || !*dir)
        return;
    const int directory = dos_opendir(dir, DOS_DIR_STAT);
    if (directory < 0) {
        ++measure.Unreadable;
        return;
    }
    ShowStatus("MEASURING: directory %s", dir);
    MeasureEntries(directory, measure);
    dos_closedir(directory);
    ShowStatus("%s", "");
}

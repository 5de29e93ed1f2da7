#include "fileops/delete_tree.h"

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/file_operation_guard.h"
#include "platform/api.h"

namespace {

// SAFE mode: the program's other windows stay alive during a long walk.
// A removal is marked as under way meanwhile, so that no other file command
// starts in its middle; a measurement changes nothing and leaves whatever
// mark it runs under as it is.
void ShareTimeAfterRemoval() {
    if (UserSettings.ShareTime)
        ShareTimeDuring(FileOperation::DeleteTree);
}

void ShareTimeAfterMeasure() {
    if (UserSettings.ShareTime)
        PumpMessages();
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

void RemoveEntries(int directory, TreeRemoval& removal);

// Removes the subdirectory `name` of the open directory `parent` with
// everything in it.
void RemoveSubtree(int parent, const char* name, TreeRemoval& removal) {
    const int directory = dos_opendirat(parent, name, 0);
    if (directory < 0) {
        if (EntryGone())
            return;
        // Nothing in a directory that cannot be entered is deleted.
        ++removal.Unreadable;
        ++removal.DirectoriesLeft;
        return;
    }
    RemoveEntries(directory, removal);
    dos_closedir(directory);
    ShowStatus("KILLING: directory %s", name);
    if (dos_rmdirat(parent, name) != 0 && !EntryGone())
        ++removal.DirectoriesLeft;
    ShowStatus("%s", "");
}

void RemoveEntries(int directory, TreeRemoval& removal) {
    dos_find_t entry;
    while (dos_readdir(directory, &entry) == 0) {
        if ((entry.attrib & DOS_A_SUBDIR) && !entry.is_link) {
            ShowStatus("KILLING: directory %s", entry.name);
            RemoveSubtree(directory, entry.name, removal);
        } else {
            // A link, to a directory or not, goes as a link; a read-only
            // file goes too, as if its attribute had been cleared first.
            ShowStatus("DELETING: file %s", entry.name);
            if (dos_unlinkat(directory, entry.name, DOS_UNLINK_READONLY) != 0 && !EntryGone())
                ++removal.FilesLeft;
        }
        ShareTimeAfterRemoval();
    }
}

void MeasureEntries(int directory, TreeMeasure& measure) {
    dos_find_t entry;
    while (dos_readdir(directory, &entry) == 0) {
        if ((entry.attrib & DOS_A_SUBDIR) && !entry.is_link) {
            ++measure.Subdirectories;
            const int below = dos_opendirat(directory, entry.name, DOS_DIR_STAT);
            if (below < 0) {
                if (dos_lasterror() != DOS_ERROR_PATH_NOT_FOUND)
                    ++measure.Unreadable;
            } else {
                ShowStatus("MEASURING: directory %s", entry.name);
                MeasureEntries(below, measure);
                dos_closedir(below);
                ShowStatus("%s", "");
            }
        } else {
            ++measure.Files;
            measure.Bytes += entry.size64;
        }
        ShareTimeAfterMeasure();
    }
}

}  // namespace

TreeRemoval RemoveTree(const char* dir) {
    TreeRemoval removal;
    if (!dir || !*dir)
        return removal;
    // A command run while the walk shares time may change the current
    // directory; the directory removed at the end is the one walked.
    char full[128];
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

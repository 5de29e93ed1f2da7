#include "menus/delete_commands.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/delete_shred.h"
#include "fileops/delete_tree.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "filepanel/tagging.h"
#include "platform/api.h"

namespace {

// The name of a line as the delete and directory commands give it: the
// name, then "." and the extension when there is one.
std::string DirectoryName(const ListLineFields& fields) {
    return fields.Extension.empty() ? fields.Name : fields.Name + "." + fields.Extension;
}

// A tagged file as the batch delete found it when it asked.
struct TaggedFile {
    int Index = 0;
    std::string Line;
    std::string Name;                 // name, ".", extension: the period even without one
    std::string Path;                 // its full DOS path, so the delete reaches this file
    std::optional<std::string> Kept;  // the line's kept name in long-name mode
    WORD ReadOnly = 0;
};

std::vector<TaggedFile> TakeTaggedFiles() {
    std::vector<TaggedFile> tagged;
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    const int entries = count == LB_ERR || count <= DriveLineCount ? 0 : static_cast<int>(count - DriveLineCount);
    for (int i = 0; i < entries; ++i) {
        if (SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        TaggedFile file;
        file.Index = i;
        file.Line = ListBoxLine(Shell.FileListBox, i);
        const ListLineFields fields = ParseListLine(file.Line);
        if (fields.Directory || fields.Volume || IsDriveLine(file.Line))
            continue;
        file.Kept = KeptNameOfLine(i);
        file.Name = file.Kept.value_or(fields.Name + "." + fields.Extension);
        char full[DOS_MAX_PATH];
        if (!dos_fullpath(full, file.Name.c_str(), sizeof full))
            continue;
        file.Path = full;
        file.ReadOnly = fields.ReadOnly;
        tagged.push_back(std::move(file));
    }
    return tagged;
}

// The line of `file` in the list now: where it was, else wherever a rebuild
// put it; -1 when the list no longer shows it.
int CurrentIndex(const TaggedFile& file) {
    if (ListBoxLine(Shell.FileListBox, file.Index) == file.Line && KeptNameOfLine(file.Index) == file.Kept)
        return file.Index;
    const std::string key = ListLineKey(file.Line);
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    for (int i = 0; count != LB_ERR && i < count; ++i) {
        if (file.Kept ? KeptNameOfLine(i) == file.Kept : ListLineKey(ListBoxLine(Shell.FileListBox, i)) == key)
            return i;
    }
    return -1;
}

// The current line's fields, or none (a list without a current line gives
// an empty line, which is no directory line).
ListLineFields CurrentLineFields(std::string* line = nullptr) {
    const LRESULT index = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    const std::string text = index == LB_ERR ? std::string() : ListBoxLine(Shell.FileListBox, static_cast<int>(index));
    if (line)
        *line = text;
    return ParseListLine(text);
}

// The name of the current line's entry: the kept name in long-name mode.
std::string CurrentEntryName(const ListLineFields& fields) {
    const LRESULT index = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    std::optional<std::string> kept = index == LB_ERR ? std::nullopt : KeptNameOfLine(static_cast<int>(index));
    return kept.value_or(DirectoryName(fields));
}

bool IsDirectoryEntry(const ListLineFields& fields, const std::string& line) {
    return fields.Directory && !fields.Volume && !IsDriveLine(line) && !line.empty();
}

void FinishListChange() {
    RefreshFileList(1);
    if (UserSettings.Beep)
        SignalTaskDone();
}

}  // namespace

std::string DeleteConfirmationText(const std::string& taggedNames) {
    char head[64];
    std::snprintf(head, sizeof head, "Please confirm %s", "deletion of:  ");
    std::string text = std::string(head) + taggedNames;
    // Only the length decides: the names may all be there.
    if (text.size() > 142)
        text += ", etc... ";
    return text;
}

void DeleteTaggedFiles(HWND ownerWindow) {
    if (!Shell.FileListBox || RefusedWhileBusy(ownerWindow))
        return;
    std::string names;
    ListTaggedNames(names, DELETE_NAMES_ROOM);
    const std::vector<TaggedFile> tagged = TakeTaggedFiles();
    const std::string question = DeleteConfirmationText(names);
    if (MessageBox(ownerWindow, question.c_str(), "Batch Delete", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    SendMessage(Shell.FileListBox, WM_SETREDRAW, FALSE, 0);
    SetCursor(Shell.BusyCursor);
    const DosBatch batch;
    // From the last line up, so that a deleted line moves none of those
    // still to come.
    for (auto file = tagged.rbegin(); file != tagged.rend(); ++file) {
        ShowPassingStatus("DELETING: file %s", file->Name.c_str());
        const int index = CurrentIndex(*file);
        if (index >= 0) {
            DeleteListedFile(ownerWindow, index, 0, file->ReadOnly, 0, file->Path.c_str());
        } else if (!file->ReadOnly) {
            // Its line went with a rebuild; the file was still asked about.
            dos_unlink(file->Path.c_str());
        }
    }
    ShowStatus("%s", "");
    SendMessage(Shell.FileListBox, WM_SETREDRAW, TRUE, 0);
    RefreshFileList(1);
    SetCursor(Shell.ArrowCursor);
    if (UserSettings.Beep)
        SignalTaskDone();
}

void DeleteDirectoryTree(HWND ownerWindow, const char* name) {
    if (RefusedWhileBusy(ownerWindow))
        return;
    std::string directory = name ? name : "";
    if (directory.empty()) {
        std::string line;
        const ListLineFields fields = CurrentLineFields(&line);
        if (!IsDirectoryEntry(fields, line)) {
            MessageBox(ownerWindow, "Current selection is not a directory.", "DELDIR", MB_OK | MB_ICONINFORMATION);
            return;
        }
        directory = CurrentEntryName(fields);
    }
    char first[256];
    std::snprintf(first, sizeof first,
                  "The directory %s is about to become a piece of history.  Are you prepared to deal with that?",
                  directory.c_str());
    if (MessageBox(ownerWindow, first, "DELDIR", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (MessageBox(ownerWindow, "Are you really, REALLY sure?", "DELDIR", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
        != IDYES)
        return;

    const TreeRemoval removal = RemoveTree(directory.c_str());
    FinishListChange();
    if (!removal.Complete()) {
        MessageBoxPrintf(ownerWindow, "DELDIR", MB_OK | MB_ICONEXCLAMATION,
                         "Directory %s was not removed whole: %lu files and %lu directories are left (%lu "
                         "directories could not be read).",
                         directory.c_str(), removal.FilesLeft, removal.DirectoriesLeft, removal.Unreadable);
    }
}

void RemoveDirectoryLine() {
    if (RefusedWhileBusy(Shell.MainWindow))
        return;
    std::string line;
    const ListLineFields fields = CurrentLineFields(&line);
    if (!IsDirectoryEntry(fields, line))
        return;
    const std::string name = CurrentEntryName(fields);
    ShowStatus("REMOVING: directory %s", name.c_str());
    // Only an empty directory goes; a refusal is not reported.
    dos_rmdir(name.c_str());
    FinishListChange();
}

std::string DirectorySizeText(const std::string& name, unsigned long subdirectories, unsigned long files,
                              unsigned long long bytes, unsigned long unreadable) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Directory %s contains %lu subdirectories and %lu files for a total of %llu.%02llu KB (or "
                  "%llu.%02llu MB).",
                  name.c_str(), subdirectories, files, bytes / 1024, ((bytes % 1024) * 100) / 1024, bytes / 1048576,
                  ((bytes % 1048576) * 100) / 1048576);
    std::string result = text;
    if (unreadable > 0) {
        std::snprintf(text, sizeof text, "\n\n%lu directories could not be read.", unreadable);
        result += text;
    }
    return result;
}

void ShowDirectorySize(HWND ownerWindow) {
    std::string line;
    const ListLineFields fields = CurrentLineFields(&line);
    if (!IsDirectoryEntry(fields, line)) {
        MessageBox(ownerWindow, "Current selection is not a directory.", "Palvern DirSize", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!UserSettings.ShareTime)
        SetCursor(Shell.BusyCursor);
    const std::string name = CurrentEntryName(fields);
    TreeMeasure measure;
    MeasureTree(name.c_str(), measure);
    const std::string text =
        DirectorySizeText(name, measure.Subdirectories, measure.Files, measure.Bytes, measure.Unreadable);
    SetCursor(Shell.ArrowCursor);
    if (UserSettings.Beep)
        SignalTaskDone();
    MessageBox(ownerWindow, text.c_str(), "Palvern DirSize", MB_OK | MB_ICONINFORMATION);
}

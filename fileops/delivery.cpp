#include "fileops/delivery.h"

#include <cstdio>
#include <new>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/copy_engine.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "platform/api.h"

DeliveryListState DeliveryList;

namespace {

std::string CurrentDirectoryWithBackslash() {
    std::string directory = ReadCurrentDirectory();
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    return directory;
}

}  // namespace

std::string DeliveryCaption(std::size_t count) {
    char caption[64];
    std::snprintf(caption, sizeof caption, " %d File%s Ready for Delivery . . . ", static_cast<int>(count),
                  count == 1 ? "" : "s");
    return caption;
}

int CreateDeliveryList() {
    try {
        DeliveryList.Paths.clear();
        DeliveryList.Paths.reserve(16);
        DeliveryList.Created = true;
        return 0;
    } catch (const std::bad_alloc&) {
        DeliveryList.Created = false;
        MessageBoxPrintf(Shell.MainWindow, "Not enough memory...", MB_ICONEXCLAMATION, "%s",
                         "There is insufficient memory for a list of file names. \n\nClosing other applications "
                         "may free enough to make this work.");
        return 1;
    }
}

void PickUpTagged() {
    if (!DeliveryList.Created || !Shell.FileListBox)
        return;
    const std::string directory = CurrentDirectoryWithBackslash();
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        const std::string line = ListBoxLine(Shell.FileListBox, i);
        SendMessage(Shell.FileListBox, LB_SETSEL, FALSE, i);
        if (line.size() > 1 && line[1] == '[')
            continue;
        const ListLineFields fields = ParseListLine(line);
        if (fields.Directory)
            continue;
        const std::string name = KeptNameOfLine(i).value_or(ListEntryName(fields));
        ShowPassingStatus("PICKUP: %s", name.c_str());
        try {
            DeliveryList.Paths.push_back(directory + name);
        } catch (const std::bad_alloc&) {
            MessageBox(Shell.MainWindow, "Not enough memory to add more to list.", "Insufficient Memory",
                       MB_ICONEXCLAMATION);
            return;
        }
    }
    if (!DeliveryList.Paths.empty())
        SetWindowText(Shell.MainWindow, DeliveryCaption(DeliveryList.Paths.size()).c_str());
    ShowStatus("%s", "");
}

void DeliverFiles(int move) {
    if (!DeliveryList.Created || DeliveryList.Paths.empty() || RefusedWhileBusy(Shell.MainWindow))
        return;
    const std::string directory = CurrentDirectoryWithBackslash();
    // A copy pumps messages in SAFE mode; a PICKUP or LOSE meanwhile must not
    // pull the list from under this walk.
    const std::vector<std::string> paths = DeliveryList.Paths;
    {
        const DosBatch batch;
        for (const std::string& path : paths) {
            ShowPassingStatus("DELIVERING: %s", path.c_str());
            const std::string destination = directory + FileNamePart(path.c_str());
            if (move)
                MoveOneFile(Shell.MainWindow, path.c_str(), destination.c_str());
            else
                CopyOneFile(Shell.MainWindow, path.c_str(), destination.c_str());
        }
    }
    RefreshFileList(1);
    if (UserSettings.Beep)
        SignalTaskDone();
}

void ForgetDeliveries() {
    if (!DeliveryList.Created || DeliveryList.Paths.empty())
        return;
    DeliveryList.Paths.clear();
    SetWindowText(Shell.MainWindow, Shell.CaptionText.c_str());
    if (UserSettings.Beep)
        SignalTaskDone();
}

void ShowPackingList() {
    if (!DeliveryList.Created)
        return;
    if (DeliveryList.Paths.empty()) {
        MessageBox(Shell.MainWindow, "No files to deliver.", "Packing List of Files: ", MB_OK);
        return;
    }
    std::string text;
    try {
        for (const std::string& path : DeliveryList.Paths)
            text += path + "\n";
    } catch (const std::bad_alloc&) {
        MessageBox(Shell.MainWindow, "Not enough memory to display list.", "Insufficient Memory", MB_ICONEXCLAMATION);
        return;
    }
    MessageBox(Shell.MainWindow, text.c_str(), "Packing List of Files: ", MB_OK);
}

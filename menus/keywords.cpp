#include "menus/keywords.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "accessories/alarms.h"
#include "accessories/phone_dialer.h"
#include "core/main_layout.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/delete_shred.h"
#include "fileops/delivery.h"
#include "fileops/file_dialogs.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "filepanel/tagging.h"
#include "menus/delete_commands.h"
#include "menus/execute_entry.h"
#include "menus/menu_config.h"
#include "menus/substitute.h"
#include "output/list_export.h"
#include "output/print_config.h"
#include "output/printing.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "prefs/extensions.h"
#include "prefs/preferences.h"
#include "resources/PALVERN.H"
#include "search/search_dialogs.h"

namespace {

void ShowAbout(HWND) {
    MessageBoxPrintf(Shell.MainWindow, "About Palvern...", MB_OK, "%s",
                     AboutText(Shell.IsFirstInstance, Shell.IsRoot).c_str());
}

void ShowSystemInfo(HWND) {
    const std::string text = SystemInfoText(Shell.IsFirstInstance, Shell.IsRoot, GetWinFlags(), FreeSystemResources());
    MessageBoxPrintf(Shell.MainWindow, "Palvern System Info...", MB_ICONINFORMATION | MB_OK, "%s", text.c_str());
}

void StartDosSession(HWND) {
    if (UserSettings.ShrinkOnRun)
        ShowWindow(Shell.MainWindow, SW_MINIMIZE);
    ShowStatus("STARTING: DOS session");
    WinExec(CommandInterpreter().c_str(), SW_SHOWNORMAL);
}

void DeleteLog(HWND) {
    if (!UserSettings.LogFilePath.empty())
        dos_unlink(UserSettings.LogFilePath.c_str());
}

void EditFile(HWND owner, const std::string& path) {
    if (UserSettings.EditorName.empty()) {
        MessageBox(Shell.MainWindow,
                   "You have not established an editor pathname in the Preferences dialog.  Until you do, you will "
                   "need to run your editor in the normal way, providing the file name to edit.",
                   "No editor...", MB_ICONSTOP | MB_OK);
        return;
    }
    MenuEntry entry;
    entry.RunMode = RUNMODE_NORMAL;
    entry.ExePath = UserSettings.EditorName;
    entry.Switches = path;
    ExecuteEntry(owner, entry, SwitchesText::Literal);
}

void EditSettings(HWND owner) { EditFile(owner, Shell.IniPath); }
void EditLog(HWND owner) { EditFile(owner, UserSettings.LogFilePath); }

void RequestExamine(HWND) {
    MessageBoxPrintf(Shell.MainWindow, "Examine Next Command", MB_OK, "%s",
                     "The component fields for the next command will be displayed for your examination, after "
                     "which you may execute the command or cancel it.\n\nThese fields represent the five sets of "
                     "braces  { }  that you used for that menu entry.");
    ExamineNext = 1;
}

void RequestExit(HWND) {
    WriteLogEntry(" Closing Palvern and exiting Windows");
    Shell.RestartRequested = 0;
    Shell.RebootRequested = 0;
    SendMessage(Shell.MainWindow, WM_CLOSE, 0, 0);
}

void RequestReboot(HWND) {
    Shell.RebootRequested = 1;
    Shell.RestartRequested = 0;
    WriteLogEntry(" REBOOTING computer");
    SendMessage(Shell.MainWindow, WM_CLOSE, 0, 0);
}

void RequestRestart(HWND) {
    Shell.RestartRequested = 1;
    Shell.RebootRequested = 0;
    WriteLogEntry(" RESTARTING: Palvern main window");
    SendMessage(Shell.MainWindow, WM_CLOSE, 0, 0);
}

void ShowHelp(HWND owner) { WinHelp(owner, "PALVERN.HLP", HELP_INDEX, 0); }

void SetHome(HWND) { Shell.HomeDirectory = ReadCurrentDirectory(); }

void SavePosition(HWND) {
    SetCursor(Shell.BusyCursor);
    RECT window{};
    GetWindowRect(Shell.MainWindow, &window);
    WriteStartPosition(Shell.IniPath, window.left, window.top);
    SetCursor(Shell.ArrowCursor);
}

void Update(HWND) {
    if (!Shell.StartupInProgress)
        RefreshFileList(1);
}

void DeleteCurrentFile(HWND owner) {
    ConfirmListedFileRemoval(owner, ListedFileRemoval::Delete,
                             [](HWND o, int index, const ListLineFields& fields, const std::string& name) {
                                 DeleteListedFile(o, index, 1, fields.ReadOnly, fields.Directory, name.c_str());
                             });
}

void DeleteDirectoryOfLine(HWND owner) {
    SetCursor(Shell.BusyCursor);
    DeleteDirectoryTree(owner, "");
    SetCursor(Shell.ArrowCursor);
}

void ShowSizeOfLine(HWND owner) {
    SetCursor(Shell.BusyCursor);
    ShowDirectorySize(owner);
    SetCursor(Shell.ArrowCursor);
}

void RemoveDirectoryOfLine(HWND) { RemoveDirectoryLine(); }

void DeleteTagged(HWND owner) {
    DeleteTaggedFiles(owner);
    if (!Shell.StartupInProgress)
        RefreshFileList(0);
}

void ShredCurrentFile(HWND owner) {
    ConfirmListedFileRemoval(
        owner, ListedFileRemoval::Shred,
        [](HWND, int, const ListLineFields&, const std::string& name) { ShredFile(name.c_str()); });
}

void PickUp(HWND) { PickUpTagged(); }

void Deliver(HWND) { DeliverFiles(0); }

void MoveHere(HWND) {
    DeliverFiles(1);
    ForgetDeliveries();
}

void Surrender(HWND) {
    DeliverFiles(0);
    ForgetDeliveries();
}

void Forget(HWND) { ForgetDeliveries(); }

void Packing(HWND) { ShowPackingList(); }

void FindText(HWND) {
    FindPrompt([](const char* text) { FindTextInFiles(Shell.MainWindow, text); });
}

void WhereIs(HWND) {
    WherePrompt([](const char* name) { WhereIsFile(Shell.MainWindow, name); });
}

void SaveClipboard(HWND owner) {
    FileClipPrompt(owner, [](const char* name) { SaveClipboardText(name); });
}

void CopyFileList(HWND) { CopyListToClipboard(Shell.FileListBox, FILES_LIST); }
void PrintFileList(HWND) { PrintList(Shell.FileListBox, FILES_LIST); }
void PrintTagged(HWND) { PrintTaggedFiles(); }
void PrintClip(HWND) { PrintClipboard(); }
void CheckClip(HWND) { CheckClipboard(); }

void FormFeed(HWND) {
    SetCursor(Shell.BusyCursor);
    PrintFormFeed();
    SetCursor(Shell.ArrowCursor);
}

struct KeywordCommand {
    const char* Keyword;
    void (*Run)(HWND owner);
};

// The keywords in the order they are tested. Each row stands where its
// number puts it; the operations of the other keywords join the table at
// their places when they are built.
const KeywordCommand kKeywords[] = {
    {"ABOUT", ShowAbout},                      // 1
    {"ALARM", EditAlarms},                     // 2
    {"ATTRIB", ChangeAttributes},              // 3
    {"BYNAME", [](HWND) { TagByName(); }},     // 4
    {"COMMAND", StartDosSession},              // 5
    {"CONFIG", ConfigurePrinting},             // 6
    {"COPY", CopyCurrentFile},                 // 7
    {"DELETE", DeleteCurrentFile},             // 8
    {"DELDIR", DeleteDirectoryOfLine},         // 9
    {"DELIVER", Deliver},                      // 10
    {"DELLOG", DeleteLog},                     // 11
    {"DIRSIZE", ShowSizeOfLine},               // 12
    {"EDITINI", EditSettings},                 // 13
    {"EDITLOG", EditLog},                      // 14
    {"EXAMINE", RequestExamine},               // 15
    {"EXIT", RequestExit},                     // 16
    {"FILECLIP", SaveClipboard},               // 17
    {"FILEINFO", CopyFileList},                // 18
    {"FIND", FindText},                        // 19
    {"FORMFEED", FormFeed},                    // 20
    {"HELP", ShowHelp},                        // 21
    {"HOME", SetHome},                         // 22
    {"INVERT", [](HWND) { InvertTags(); }},    // 23
    {"ISCLIP", CheckClip},                     // 24
    {"LOSE", Forget},                          // 25
    {"MAIL", [](HWND) { ShowMailStatus(); }},  // 26
    {"MOVE", MoveCurrentFile},                 // 27
    {"MOVEHERE", MoveHere},                    // 28
    {"ORIGPATH", [](HWND) { ReturnHome(); }},  // 29
    {"PACKING", Packing},                      // 30
    {"PHONE", ShowPhoneDirectory},             // 31
    {"PICKUP", PickUp},                        // 32
    {"POSITION", SavePosition},                // 33
    {"PREFER", EditPreferences},               // 34
    {"PRINTER", PrinterSetup},                 // 35
    {"PRINTCLIP", PrintClip},                  // 36
    {"PRINTLIST", PrintFileList},              // 37
    {"PRINT", PrintTagged},                    // 38
    {"REBOOT", RequestReboot},                 // 39
    {"RELOAD", [](HWND) { ReloadMenus(); }},   // 40
    {"REMOVE", RemoveDirectoryOfLine},         // 41
    {"RENAME", RenameCurrentEntry},            // 42
    {"RESTART", RequestRestart},               // 43
    {"SETDATE", SetFileDates},                 // 44
    {"SHRED", ShredCurrentFile},               // 45
    {"SURRENDER", Surrender},                  // 46
    {"SYSDATE", SetSystemClock},               // 47
    {"EXTENSIONS", EditExtensions},            // 48
    {"TAGALL", [](HWND) { TagAll(); }},        // 49
    {"TAGGED", ShowTaggedTotal},               // 50
    {"TOGGLE", [](HWND) { ToggleTag(); }},     // 51
    {"TOUCH", [](HWND) { TouchFiles(0); }},    // 52
    {"SYSTEM", ShowSystemInfo},                // 53
    {"UPDATE", Update},                        // 54
    {"TATTRIB", ChangeAttributes},             // 55
    {"TCOPY", CopyTaggedFiles},                // 56
    {"TDELETE", DeleteTagged},                 // 57
    {"TMOVE", MoveTaggedFiles},                // 58
    {"TTOUCH", [](HWND) { TouchFiles(1); }},   // 59
    {"UNTAG", [](HWND) { UntagAll(); }},       // 60
    {"WHERE", WhereIs},                        // 61
};

}  // namespace

bool IsKeyword(const std::string& word) {
    const std::string upper = platform::text::upperAscii(word);
    for (const KeywordCommand& command : kKeywords)
        if (upper == command.Keyword)
            return true;
    return false;
}

void RunKeyword(HWND owner, const std::string& keyword) {
    const std::string word = platform::text::upperAscii(keyword);
    for (const KeywordCommand& command : kKeywords) {
        if (word == command.Keyword) {
            command.Run(owner);
            return;
        }
    }
    MessageBoxPrintf(owner, "Bad Keyword", MB_ICONEXCLAMATION | MB_OK, "Unknown function\nattempted:  %s",
                     word.c_str());
}

std::string AboutText(bool isFirstInstance, bool isRoot) {
    return std::string("Palvern for Windows, a programmer's resource\n\nVersion ") + PALVERN_VERSION_TEXT + ".\n\nThis "
           + (isFirstInstance ? "original" : "additional") + " copy of Palvern is being used as "
           + (isRoot ? "your main Windows shell" : "a separate Windows application") + ".";
}

std::string SystemInfoText(bool isFirstInstance, bool isRoot, DWORD flags, int freeResources) {
    const char* mode = (flags & WF_ENHANCED) ? "Enh386" : (flags & WF_STANDARD) ? "Std286" : "Real";
    const char* cpu = (flags & WF_CPU086)   ? "8086"
                      : (flags & WF_CPU186) ? "80186"
                      : (flags & WF_CPU286) ? "80286"
                      : (flags & WF_CPU386) ? "80386"
                      : (flags & WF_CPU486) ? "80486"
                                            : "unknown";
    const char* memory = (flags & WF_LARGEFRAME)   ? "\n\nUsing large-frame EMS configuration."
                         : (flags & WF_SMALLFRAME) ? "\n\nUsing small-frame EMS configuration."
                                                   : "";
    char text[512];
    std::snprintf(text, sizeof text,
                  "This is %s Palvern window, and it is running as %s in %s mode on an %s CPU%s.%s\n\nFree System "
                  "Resources = %d%%",
                  isFirstInstance ? "your original" : "an additional",
                  isRoot ? "your main Windows shell" : "a separate Windows application", mode, cpu,
                  (flags & WF_80x87) ? " with an Intel math coprocessor" : "", memory, freeResources);
    return text;
}

int FreeSystemResources() {
    if (!Shell.HeapSpacesProc)
        return 0;
    using HeapSpaces = DWORD (*)(HMODULE);
    const auto heapSpaces = reinterpret_cast<HeapSpaces>(Shell.HeapSpacesProc);
    auto percent = [&](const char* module) {
        const DWORD spaces = heapSpaces(GetModuleHandle(module));
        const std::uint32_t free = spaces & 0xFFFF;
        const std::uint32_t size = spaces >> 16;
        // A heap that reports no size has nothing free to show.
        return size == 0 ? 0 : static_cast<int>((free * 10000 / size) / 100);
    };
    return std::min(percent("GDI"), percent("USER"));
}

void WriteStartPosition(const std::string& iniPath, int left, int top) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", left);
    WritePrivateProfileString("OPTIONS", "StartX", number, iniPath.c_str());
    std::snprintf(number, sizeof number, "%d", top);
    WritePrivateProfileString("OPTIONS", "StartY", number, iniPath.c_str());
}

void ShowMailStatus() {
    SetCursor(Shell.BusyCursor);
    auto answer = [](const char* key) {
        const std::string path = ReadProfileText(Shell.IniPath, "OPTIONS", key, "", MAX_PATH_TEXT);
        unsigned attributes = 0;
        return !path.empty() && dos_getfileattr(path.c_str(), &attributes) == 0 ? "YES" : "NO";
    };
    const char* incoming = answer("MAIL_IN");
    const char* outgoing = answer("MAIL_OUT");
    SetCursor(Shell.ArrowCursor);
    MessageBoxPrintf(Shell.MainWindow, "Mail Status", MB_OK,
                     "Incoming mail to be read:  %s \n\nOutgoing mail to be sent:  %s", incoming, outgoing);
}

void ReturnHome() {
    std::string scratch = Shell.CurrentDirectory;
    ChangeDirectory(scratch, Shell.HomeDirectory.c_str(), Shell.MainWindow);
    Shell.CurrentDirectory = ReadCurrentDirectory();
}

void ReloadMenus() {
    if (Menus.MenuBar) {
        DestroyMenu(Menus.MenuBar);
        Menus.MenuBar = 0;
    }
    if (LoadMenuConfiguration(Shell.MainWindow) != 0) {
        if (Shell.ClockPanel)
            KillTimer(Shell.ClockPanel, IDT_CLOCK);
        PostQuitMessage(0);
        return;
    }
    SetMenu(Shell.MainWindow, Menus.MenuBar);
    DrawMenuBar(Shell.MainWindow);
    // A window that fills the terminal keeps filling it.
    if (!IsZoomed(Shell.MainWindow)) {
        const BaseUnits units{Shell.BaseX, Shell.BaseY};
        const int height = ReloadWindowHeight(units) + MenuBarOverflow(Shell.MainWindow);
        SetWindowPos(Shell.MainWindow, 0, 0, 0, ReloadWindowWidth(units), height, SWP_NOMOVE);
    }
    if (UserSettings.Beep)
        SignalTaskDone();
}

void ConfirmListedFileRemoval(HWND owner, ListedFileRemoval kind, const RemoveListedFile& remove) {
    if (!Shell.FileListBox || RefusedWhileBusy(owner))
        return;
    const LRESULT index = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return;
    const std::string line = ListBoxLine(Shell.FileListBox, static_cast<int>(index));
    if (line.size() >= 2 && line[1] == '[')
        return;
    SetCursor(Shell.BusyCursor);
    const ListLineFields fields = ParseListLine(line);
    std::string name = fields.Name + ".";
    if (!fields.Extension.empty())
        name += fields.Extension;
    if (std::optional<std::string> kept = KeptNameOfLine(static_cast<int>(index)))
        name = *kept;
    const bool shred = kind == ListedFileRemoval::Shred;
    const std::string question =
        std::string(shred ? "Please confirm shredding of " : "Please confirm deletion of ") + name + ":";
    // Cancel changed nothing, so the list stays as it is, tags included;
    // only a removal needs the list read again.
    if (MessageBox(owner, question.c_str(), shred ? "Shred?" : "Delete?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        remove(owner, static_cast<int>(index), fields, name);
        if (!Shell.StartupInProgress)
            RefreshFileList(1);
    }
    SetCursor(Shell.ArrowCursor);
}

void FileClipPrompt(HWND owner, const std::function<void(const char*)>& save) {
    const std::string answer = AskArgument(owner, "Clipboard Save Filename");
    if (!answer.empty())
        save(answer.c_str());
}

void FindPrompt(const std::function<void(const char*)>& find) {
    const std::string answer = AskArgument(Shell.MainWindow, "string to find");
    if (answer.empty())
        return;
    ShowStatus("FINDING: %s", answer.c_str());
    find(answer.c_str());
    ShowStatus("%s", "");
}

void WherePrompt(const std::function<void(const char*)>& where) {
    const std::string answer = AskArgument(Shell.MainWindow, "file to find");
    if (!answer.empty()) {
        ShowStatus("WHERE IS: %s", answer.c_str());
        where(answer.c_str());
    }
    ShowStatus("%s", "");
}

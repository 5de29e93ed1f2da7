// The command-line dialog in a running Palvern: opening it, typing commands,
// the history in its drop-down list and the cleanup of that history, the
// drive change, the built-ins, and programs with their run options.
#include <gtest/gtest.h>

#include "cmdline/command_line.h"
#include "resources/PALVERN.H"
#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ModAlt;
using platform::ModShift;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

constexpr const char* kCaption = "Enter Palvern, Windows or DOS Command:";

class CommandLineFlow : public CommandsFlow {
protected:
    // Shift+Enter in the file list opens the dialog.
    static void open(PalvernRun& run) {
        run.call([] { SetFocus(Shell.FileListBox); });
        run.harness().key(VK_RETURN, ModShift);
        ASSERT_TRUE(Shell.CmdLineDialog) << run.harness().text();
    }

    // Types a command into the open dialog's field and presses Enter (OK).
    static void type(PalvernRun& run, const std::string& command) {
        ASSERT_TRUE(Shell.CmdLineDialog) << "the dialog is not open for " << command;
        run.call([] { SetFocus(GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO)); });
        run.harness().type(command);
        run.harness().key(VK_RETURN);
    }

    // Opens the dialog when it is closed, then types the command.
    static void command(PalvernRun& run, const std::string& text) {
        if (!Shell.CmdLineDialog)
            open(run);
        type(run, text);
    }

    static HWND combo() { return GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO); }
    static std::vector<std::string> history(PalvernRun& run) { return run.harness().listItems(combo()); }
    static bool shown(int id) { return IsWindowVisible(GetDlgItem(Shell.CmdLineDialog, id)) != 0; }
    static std::string field(PalvernRun& run) { return run.harness().windowText(combo()); }

    // Clicks the control of the open dialog that shows `text`.
    static void clickText(PalvernRun& run, const std::string& text) {
        const auto at = run.harness().find(text);
        ASSERT_TRUE(at) << text << "\n" << run.harness().text();
        run.harness().click(at->first, at->second);
    }

    // Typed commands that change nothing (no such directory to remove):
    // kept in the history all the same.
    static std::string harmless(int n) { return "rd nothing" + std::to_string(n); }
};

TEST_F(CommandLineFlow, OpensFromTheButtonShiftEnterAndTheSystemMenu) {
    PalvernRun run(prefix);
    start(run);
    open(run);
    EXPECT_TRUE(run.harness().findWindow(kCaption)) << run.harness().text();
    // The whole texts show on the cells; with an empty history the cleanup
    // buttons are hidden and nothing of the run options is checked.
    for (const char* text : {"Cleanup Options", "Run Options", "Load as icon", "Run full screen", "Run normal size"})
        EXPECT_TRUE(run.harness().contains(text)) << text << "\n" << run.harness().text();
    EXPECT_FALSE(shown(IDC_CMDLINE_DELETE));
    EXPECT_FALSE(shown(IDC_CMDLINE_CURRENT));
    EXPECT_FALSE(shown(IDC_CMDLINE_UPWARDS));
    for (int id : {IDC_CMDLINE_ICON, IDC_CMDLINE_FULLSCREEN, IDC_CMDLINE_NORMAL})
        EXPECT_EQ(IsDlgButtonChecked(Shell.CmdLineDialog, id), 0u) << id;
    EXPECT_EQ(run.harness().focus(), GetDlgItem(combo(), 1001));

    // Esc cancels; the loop forgets the dialog.
    run.harness().key(VK_ESCAPE);
    EXPECT_FALSE(Shell.CmdLineDialog);
    EXPECT_FALSE(run.harness().findWindow(kCaption));

    // The button and the system menu's command open it as well; asked for
    // while it is open, the open one is used again.
    run.call([] { SendMessage(Shell.MainWindow, WM_SYSCOMMAND, IDM_CMDLINE, 0); });
    const HWND first = Shell.CmdLineDialog;
    ASSERT_TRUE(first);
    clickText(run, "Command Line");
    EXPECT_EQ(Shell.CmdLineDialog, first);
    int dialogs = 0;
    for (HWND window : run.harness().windows())
        dialogs += run.harness().windowText(window) == kCaption;
    EXPECT_EQ(dialogs, 1);
    clickText(run, "Cancel");
    EXPECT_FALSE(Shell.CmdLineDialog);
}

}  // namespace

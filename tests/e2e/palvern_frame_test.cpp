// PALVERN end to end: the real program in a real tmux, on a fresh prefix of
// its own. It writes its default setup, shows the function-key labels and
// the file list, enters a directory with Enter, goes back with Esc, changes
// drive with Ctrl+Shift+letter and ends after the closing question.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A home directory whose docs directory, where the program starts, holds
// notes.txt.
class PalvernEndToEnd : public PalvernSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PalvernSession::SetUp());
        fs::create_directories(docs());
        std::ofstream(docs() / "notes.txt") << "some notes\n";
    }

    fs::path docs() const { return home() / "docs"; }
};

TEST_F(PalvernEndToEnd, StartsBrowsesAndClosesWithConfirmation) {
    fs::create_directories(docs() / "letters");

    TmuxSession::Options options = this->options();
    // 80 columns: the window and every text in it fit a standard terminal.
    options.cols = 80;
    options.rows = 30;
    ASSERT_NO_FATAL_FAILURE(start(docs(), options));

    // The first start: the default setup's menus and key labels, the list of
    // the start directory (H: is the home directory) and its summary.
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 1 file totalling 0.01 KB")) << tmux().capture();
    std::string screen = tmux().capture();
    for (const char* text : {"Palvern 2.10a [ROOT]", "Programs", "<F1 > Help", "<F2 > Edit file", "<F12> Refresh list",
                             "<Esc> Parent Directory", "H:\\docs", "letters         <Dir>", "notes.txt          11"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << " in\n" << screen;
    EXPECT_TRUE(fs::exists(prefix() / "drive_c" / "WINDOWS" / "palvern.ini"));

    // Enter on the first line enters letters; Esc goes back.
    tmux().sendKeys({"Home", "Enter"});
    ASSERT_TRUE(tmux().waitForText("H:\\docs\\letters")) << tmux().capture();
    tmux().sendKeys({"Escape"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) {
        return s.find("H:\\docs\\letters") == std::string::npos && s.find("letters         <Dir>") != std::string::npos;
    })) << tmux().capture();

    // Ctrl+Shift+C changes to drive C, whose root holds the Windows directory.
    tmux().sendKeys({"C-S-c"});
    ASSERT_TRUE(tmux().waitForText("WINDOWS         <Dir>")) << tmux().capture();

    // Closing asks first; No keeps Palvern, Yes ends it.
    tmux().sendKeys({"M-F4"});
    ASSERT_TRUE(tmux().waitForText("Want to end your Palvern session and EXIT Windows?")) << tmux().capture();
    tmux().sendKeys({"Right", "Enter"});  // No
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("EXIT Windows?") == std::string::npos; }))
        << tmux().capture();
    EXPECT_NE(tmux().capture().find("Palvern 2.10a [ROOT]"), std::string::npos);
    tmux().sendKeys({"M-F4"});
    ASSERT_TRUE(tmux().waitForText("EXIT Windows?")) << tmux().capture();
    tmux().sendKeys({"Enter"});  // Yes, the default button
    ASSERT_TRUE(tmux().waitForText("exit 0")) << tmux().capture();
}

// The first start fills the terminal: in 120 x 40 the caption, the path
// label and the status line span the whole width, the status line stands on
// the row above the bottom border and the file list reaches it, beside the
// key column in its usual place. A smaller terminal lays the window out
// again.
TEST_F(PalvernEndToEnd, FirstStartFillsA120By40Terminal) {
    TmuxSession::Options options = this->options();
    options.cols = 120;
    options.rows = 40;
    ASSERT_NO_FATAL_FAILURE(start(docs(), options));
    ASSERT_TRUE(tmux().waitForText("Contains:  0 subdirectories and 1 file")) << tmux().capture();
    const std::string ini = [&] {
        std::ifstream in(windows() / "palvern.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(ini.find("\nMaximized=1"), std::string::npos) << ini;
    EXPECT_EQ(cellOf("Palvern 2.10a [ROOT]").row, 0);
    EXPECT_EQ(cellOf("H:\\docs").row, 2);
    EXPECT_EQ(cellOf("Contains:").row, 38) << tmux().capture();
    EXPECT_EQ(cellOf("<F1 > Help").col, 1);
    EXPECT_EQ(cellOf("<F1 > Help").row, 3);
    EXPECT_EQ(cellOf("notes.txt").col, 26);
    // The list's scroll bar stands in the last column but the frame's, down
    // to the row above the status line.
    const std::vector<std::string> rows = tmux().lines();
    ASSERT_GE(rows.size(), 40u);
    EXPECT_EQ(rows[37].substr(0, 120).find_last_not_of(' '), 118u) << rows[37];

    tmux().resize(100, 35);
    ASSERT_TRUE(tmux().waitFor([&](const std::string&) { return cellOf("Contains:").row == 33; })) << tmux().capture();
    EXPECT_EQ(cellOf("notes.txt").col, 26);
}

// In 80 x 24 the window that fills the terminal keeps the start layout: the
// key column, the list and the status line 22 rows below the path label, as
// a 79-cell window has them; the view follows the list, so the status line
// is on the terminal's last row.
TEST_F(PalvernEndToEnd, An80By24TerminalKeepsTheStartLayout) {
    TmuxSession::Options options = this->options();
    options.cols = 80;
    options.rows = 24;
    ASSERT_NO_FATAL_FAILURE(start(docs(), options));
    ASSERT_TRUE(tmux().waitForText("Contains:  0 subdirectories and 1 file")) << tmux().capture();
    const int path = cellOf("H:\\docs").row;
    EXPECT_EQ(cellOf("<F1 > Help").col, 1);
    EXPECT_EQ(cellOf("<F1 > Help").row, path + 1);
    EXPECT_EQ(cellOf("notes.txt").col, 26);
    EXPECT_EQ(cellOf("notes.txt").row, path + 1);
    EXPECT_EQ(cellOf("Contains:").row, path + 22) << tmux().capture();
    EXPECT_EQ(cellOf("Contains:").row, 23) << tmux().capture();
}

// A file made in a shell of another tmux window is listed, and one removed
// there is gone, when the person comes back to Palvern's window, without F12: tmux passes the focus reports
// on (focus-events on) to a pane of a client that has the focus, so a client
// is attached from a second tmux server, the terminal the person looks at.
TEST_F(PalvernEndToEnd, ComingBackFromAnotherTmuxWindowListsWhatChanged) {
    const fs::path docs = this->docs();

    TmuxSession::Options options = this->options();
    options.extraConfig = "set -g focus-events on\n";
    ASSERT_NO_FATAL_FAILURE(start(docs, options));
    ASSERT_TRUE(tmux().waitForText("Contains:  0 subdirectories and 1 file")) << tmux().capture();

    TmuxSession::Options outer;
    outer.cols = options.cols;
    outer.rows = options.rows + 1;
    TmuxSession terminal("unset TMUX; exec tmux -u -L " + tmux().socketName() + " -f '" + tmux().configFile().string()
                             + "' attach -t S",
                         outer);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(pollUntil([&] { return tmux().tmux({"list-clients"}).output.find("S") != std::string::npos; }))
        << "no client attached";

    // Another window, selected: its shell makes one file and removes the
    // other; Palvern's list stays as it was while the person is away.
    const fs::path made = docs / "new.txt";
    tmux().tmux(
        {"new-window", "-t", "S", "touch '" + made.string() + "' && rm '" + (docs / "notes.txt").string() + "'"});
    ASSERT_TRUE(pollUntil([&] { return fs::exists(made) && !fs::exists(docs / "notes.txt"); }))
        << "the other window's shell did not run";
    auto palvernScreen = [&] { return tmux().tmux({"capture-pane", "-p", "-t", "S:0"}).output; };
    EXPECT_EQ(palvernScreen().find("new.txt"), std::string::npos) << palvernScreen();
    EXPECT_NE(palvernScreen().find("notes.txt"), std::string::npos) << palvernScreen();

    // Back to Palvern's window: the list shows the new file and not the
    // removed one.
    tmux().tmux({"select-window", "-t", "S:0"});
    EXPECT_TRUE(pollUntil([&] {
        const std::string screen = palvernScreen();
        return screen.find("new.txt") != std::string::npos && screen.find("notes.txt") == std::string::npos;
    })) << palvernScreen();
}

// --help and --version are answered on standard output without taking the
// terminal or starting the program; an option it does not know is refused
// rather than taken for a settings file.
TEST_F(PalvernEndToEnd, AnswersHelpAndVersion) {
    const std::map<std::string, std::string> env{{"PALVERN_PREFIX", prefix().string()}};
    RunResult version = run({palvern().string(), "--version"}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("palvern ") + PALVERN_VERSION + "\n");
    RunResult help = run({palvern().string(), "--help"}, env);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: palvern [OPTION] [SETTINGS-FILE]\n", 0), 0u) << help.output;
    RunResult unknown = run({palvern().string(), "--settings"}, env);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output, "");
    // None starts the program, so nothing was written into the prefix.
    EXPECT_FALSE(fs::exists(prefix() / "drive_c" / "WINDOWS" / "palvern.ini"));
}

}  // namespace
}  // namespace e2e

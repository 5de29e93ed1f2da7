// Commands end to end: the real PALVERN in a real tmux runs a menu entry
// whose switches carry "!", and a function key whose entry is a keyword.
//
// The program of the menu entry is a small script that records its
// arguments and its working directory. Inside tmux WinExec gives it a tmux
// window of its own, so the test waits for the record, not for the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A host file name that is no DOS name, with a blank and a command
// substitution in it: it must reach the program as one argument, and no
// shell may ever see it.
const std::string TrickyName = "my $(touch injected) file.txt";

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool waitForFile(const fs::path& file, std::chrono::milliseconds limit = 10s) {
    return pollUntil([&] { return fs::exists(file); }, limit);
}

int rowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].find(text) != std::string::npos)
            return static_cast<int>(r);
    return -1;
}

// Moves the highlight from the list's first line, row `top`, down to row
// `target`.
void highlightRow(TmuxSession& tmux, int top, int target) {
    tmux.sendKeys({"Home"});
    for (int step = top; step < target; ++step)
        tmux.sendKeys({"Down"});
}

// Alt+R opens the Run menu; its heading cannot be chosen, R chooses Record.
void chooseRecord(TmuxSession& tmux) {
    tmux.sendKeys({"M-r"});
    ASSERT_TRUE(tmux.waitForText("Recorders")) << tmux.capture();
    tmux.sendKeys({"r"});
}

// A fresh prefix whose drive C holds WORK (the directory the settings file's
// [AUTOEXEC] line makes current) and TOOLS\RECORD.SH, with PALVERN running
// on it in a private tmux server.
class CommandsEndToEnd : public PalvernSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PalvernSession::SetUp());
        makeWork({{"a.txt", "a\n"}, {TrickyName, "tricky\n"}});
        writeRecorder(record());

        writeSettings("[OPTIONS]\n"
                      "User2={About}{}{}{}{ABOUT}\n"
                      "[ITEMS]\n"
                      "ITEM {&Run}\n"
                      "{$Recorders}\n"
                      "{&Record}{}{C:\\TOOLS\\RECORD.SH}{-f !}{}\n"
                      "[AUTOEXEC]\n"
                      "{Work}{C:\\WORK}{}{}{}\n");
    }

    fs::path record() const { return root() / "record.txt"; }
};

TEST_F(CommandsEndToEnd, MenuEntryGetsTheCurrentFileAsOneArgument) {
    ASSERT_NO_FATAL_FAILURE(start(home()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 2 files")) << tmux().capture();

    // The tricky name shows by its short alias; walk down to it from the top
    // of the list.
    const std::vector<std::string> rows = tmux().lines();
    const int target = rowOf(rows, "myto~");
    int top = target;
    for (const char* entry : {"SUB ", "a.txt "})
        if (const int row = rowOf(rows, entry); row >= 0 && row < top)
            top = row;
    ASSERT_GE(target, 0) << tmux().capture();
    ASSERT_GE(top, 0) << tmux().capture();
    highlightRow(tmux(), top, target);
    ASSERT_NO_FATAL_FAILURE(chooseRecord(tmux()));

    ASSERT_TRUE(waitForFile(record())) << tmux().capture();
    const std::vector<std::string> recorded = readLines(record());
    ASSERT_EQ(recorded.size(), 3u) << "the program was given other arguments than -f and one file";
    EXPECT_EQ(recorded[0], "-f");
    EXPECT_EQ(fs::weakly_canonical(recorded[1]), fs::weakly_canonical(work() / TrickyName));
    EXPECT_EQ(fs::weakly_canonical(recorded[2]), fs::weakly_canonical(work()));
    EXPECT_FALSE(fs::exists(work() / "injected"));
    EXPECT_FALSE(fs::exists(home() / "injected"));
}

TEST_F(CommandsEndToEnd, ADirectoryNamedLikeATmuxFormatIsWhereTheProgramRuns) {
    // tmux expands "#(...)" in a window's start directory: a program started
    // there must neither run the command nor start elsewhere.
    const fs::path hostile = work() / "#(touch PWNED)";
    fs::create_directories(hostile);
    std::ofstream(hostile / "in.txt") << "in\n";
    ASSERT_NO_FATAL_FAILURE(start(home()));
    ASSERT_TRUE(tmux().waitForText("Contains:  2 subdirectories and 2 files")) << tmux().capture();

    // The directory shows by its alias, the only one among the directories.
    std::vector<std::string> rows = tmux().lines();
    int sub = rowOf(rows, "SUB ");
    int target = -1;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].find('~') != std::string::npos && rows[r].find("myto~") == std::string::npos
            && rows[r].find("<Dir>") != std::string::npos)
            target = static_cast<int>(r);
    ASSERT_GE(sub, 0) << tmux().capture();
    ASSERT_GE(target, 0) << tmux().capture();
    highlightRow(tmux(), std::min(sub, target), target);
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitForText("in.txt")) << tmux().capture();
    rows = tmux().lines();
    const int parent = rowOf(rows, "..");
    const int file = rowOf(rows, "in.txt");
    ASSERT_GE(file, 0) << tmux().capture();
    highlightRow(tmux(), parent >= 0 && parent < file ? parent : file, file);
    ASSERT_NO_FATAL_FAILURE(chooseRecord(tmux()));

    ASSERT_TRUE(waitForFile(record())) << tmux().capture();
    const std::vector<std::string> recorded = readLines(record());
    ASSERT_EQ(recorded.size(), 3u) << tmux().capture();
    EXPECT_EQ(fs::weakly_canonical(recorded[1]), fs::weakly_canonical(hostile / "in.txt"));
    EXPECT_EQ(fs::weakly_canonical(recorded[2]), fs::weakly_canonical(hostile));
    for (const fs::path& place : {hostile, work(), home(), driveC()})
        EXPECT_FALSE(fs::exists(place / "PWNED")) << place;
}

TEST_F(CommandsEndToEnd, FunctionKeyRunsTheAboutKeyword) {
    ASSERT_NO_FATAL_FAILURE(start(home()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 2 files")) << tmux().capture();
    EXPECT_NE(tmux().capture().find("About"), std::string::npos) << "F2's label\n" << tmux().capture();

    tmux().sendKeys({"F2"});
    ASSERT_TRUE(tmux().waitForText("About Palvern...")) << tmux().capture();
    const std::string screen = tmux().capture();
    for (const char* text : {"Palvern for Windows, a programmer's resource", "Version 2.10a.",
                             "This original copy of Palvern is being used as your main Windows shell."})
        EXPECT_NE(screen.find(text), std::string::npos) << text << " in\n" << screen;

    // Enter presses OK; Palvern is there again, its list unchanged.
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) {
        return s.find("About Palvern...") == std::string::npos
               && s.find("Contains:  1 subdirectory and 2 files") != std::string::npos;
    })) << tmux().capture();
}

}  // namespace
}  // namespace e2e

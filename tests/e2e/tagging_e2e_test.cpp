// Tagging end to end: the real PALVERN in a real tmux tags files by the
// BYNAME dialog and by a Ctrl+click, and TAGGED reports them; the [AUTOEXEC]
// section of its settings file chose the directory it shows.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(TaggingEndToEnd, ByNameCtrlClickAndTaggedTotal) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const fs::path palvern = buildDirectory() / "palvern";
    ASSERT_TRUE(fs::exists(palvern)) << palvern;

    TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path driveC = dir.path() / "prefix" / "drive_c";
    const fs::path work = driveC / "work";
    fs::create_directories(home);
    fs::create_directories(work / "sub");
    std::ofstream(work / "a.txt") << std::string(10, 'a');
    std::ofstream(work / "b.txt") << std::string(20, 'b');
    std::ofstream(work / "notes") << std::string(30, 'n');
    fs::create_directories(driveC / "WINDOWS");
    std::ofstream(driveC / "WINDOWS" / "palvern.ini") << "[OPTIONS]\n"
                                                         "User1={Tagged}{}{}{}{TAGGED}\n"
                                                         "User2={By name}{}{}{}{byname}\n"
                                                         "[ITEMS]\n"
                                                         "ITEM {&Tags}\n"
                                                         "{&Untag}{}{}{}{UNTAG}\n"
                                                         "[AUTOEXEC]\n"
                                                         "{Work}{C:\\WORK}{}{}{}\n";

    TmuxSession::Options options;
    options.cols = 100;
    options.rows = 35;
    options.env["PALVERN_PREFIX"] = (dir.path() / "prefix").string();
    options.env["HOME"] = home.string();
    const std::string command = "cd '" + home.string() + "' && '" + palvern.string() + "'; echo \"exit $?\"; exec cat";
    TmuxSession tmux(command, options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.waitForText("Contains:  1 subdirectory and 3 files")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("C:\\WORK"), std::string::npos) << tmux.capture();

    // F2: the wildcard dialog, opened with "*."; the typed pattern replaces it.
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForText("Enter wildcard filespec: *.")) << tmux.capture();
    tmux.sendBytes("*.txt");
    ASSERT_TRUE(tmux.waitForText("Enter wildcard filespec: *.TXT")) << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find("Wildcard File Selection") == std::string::npos;
    })) << tmux.capture();

    // Ctrl+click adds "notes" to the tags.
    const std::vector<std::string> rows = tmux.lines();
    int row = -1;
    int col = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t at = rows[r].find("notes   ");
        if (at != std::string::npos) {
            row = static_cast<int>(r);
            col = static_cast<int>(at);
        }
    }
    ASSERT_GE(row, 0) << tmux.capture();
    tmux.click(col + 1, row, 16);

    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForText("3 files tagged for")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("60 total bytes.")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("Tagged Files"), std::string::npos);
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) { return s.find("Tagged Files") == std::string::npos; }))
        << tmux.capture();

    // UNTAG from the menu, then TAGGED again.
    tmux.sendKeys({"M-t"});
    tmux.sendKeys({"u"});
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForText("0 files tagged for")) << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) { return s.find("Tagged Files") == std::string::npos; }))
        << tmux.capture();

    // The keys of a file manager: Home selects SUB alone, Insert untags it
    // and moves to a.txt, Insert tags a.txt, Space tags b.txt.
    tmux.sendKeys({"Home", "IC", "IC", "Space", "F1"});
    ASSERT_TRUE(tmux.waitForText("2 files tagged for")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("30 total bytes.")) << tmux.capture();
    tmux.sendKeys({"Enter"});
}

}  // namespace
}  // namespace e2e

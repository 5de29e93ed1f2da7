// FIND and WHERE end to end: the real PALVERN in a real tmux, each from its
// function key, with the text typed in the prompt; Goto moves the file list
// to the directory of the file found.
#include "tests/e2e/palvern_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

using SearchEndToEnd = PalvernSession;

TEST_F(SearchEndToEnd, FindThenWhereWithGoto) {
    fs::create_directories(work() / "deep" / "er");
    std::ofstream(work() / "notes.txt") << "first line\n  a needle here\n";
    std::ofstream(work() / "other.txt") << "nothing\n";
    std::ofstream(work() / "deep" / "er" / "found.txt") << "x";
    writeSettings("[OPTIONS]\n"
                  "User1={Where}{}{}{}{WHERE}\n"
                  "User2={Find}{}{}{}{FIND}\n"
                  "[ITEMS]\n"
                  "ITEM {&File}\n"
                  "{&About}{}{}{}{ABOUT}\n"
                  "[AUTOEXEC]\n"
                  "{Work}{C:\\WORK}{}{}{}\n");
    ASSERT_NO_FATAL_FAILURE(start(home()));
    TmuxSession& tmux = this->tmux();
    ASSERT_TRUE(tmux.waitForText("Contains:  1 subdirectory and 2 files")) << tmux.capture();

    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForText("string to find")) << tmux.capture();
    tmux.sendBytes("needle");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Doubleclick on entry edits that file...")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("String Target for case-INsensitive, partial-word FIND:  needle")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("A NEEDLE HERE")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("NOTHING"), std::string::npos) << tmux.capture();
    tmux.sendKeys({"Escape"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find("Doubleclick on entry edits") == std::string::npos;
    })) << tmux.capture();

    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForText("file to find")) << tmux.capture();
    tmux.sendBytes("found");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Doubleclick on entry changes to that directory...")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("File Target for WHERE:  found.*")) << tmux.capture();
    // A click selects the line, and Enter presses Goto, the default button.
    ASSERT_TRUE(tmux.waitForText("c:\\work\\deep\\er")) << tmux.capture();
    const std::vector<std::string> rows = tmux.lines();
    int row = -1;
    int col = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t at = rows[r].find("found.txt");
        if (at != std::string::npos) {
            row = static_cast<int>(r);
            col = static_cast<int>(at);
        }
    }
    ASSERT_GE(row, 0) << tmux.capture();
    tmux.click(col + 1, row);
    ASSERT_TRUE(
        tmux.waitFor([](const std::string& s) { return s.find("Doubleclick on entry changes") != std::string::npos; }));
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find("Doubleclick on entry changes") == std::string::npos
               && s.find("C:\\WORK\\DEEP\\ER") != std::string::npos;
    })) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("found.txt           1")) << tmux.capture();
}

}  // namespace
}  // namespace e2e

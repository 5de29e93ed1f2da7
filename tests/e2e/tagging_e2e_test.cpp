// Tagging end to end: the real PALVERN in a real tmux tags files by the
// BYNAME dialog and by a Ctrl+click, and TAGGED reports them; the [AUTOEXEC]
// section of its settings file chose the directory it shows.
#include <gtest/gtest.h>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using TaggingEndToEnd = PalvernSession;

TEST_F(TaggingEndToEnd, ByNameCtrlClickAndTaggedTotal) {
    makeWork({{"a.txt", std::string(10, 'a')}, {"b.txt", std::string(20, 'b')}, {"notes", std::string(30, 'n')}});
    writeSettings("[OPTIONS]\n"
                  "User1={Tagged}{}{}{}{TAGGED}\n"
                  "User2={By name}{}{}{}{byname}\n"
                  "[ITEMS]\n"
                  "ITEM {&Tags}\n"
                  "{&Untag}{}{}{}{UNTAG}\n"
                  "[AUTOEXEC]\n"
                  "{Work}{C:\\WORK}{}{}{}\n");

    ASSERT_NO_FATAL_FAILURE(start(home()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 3 files")) << tmux().capture();
    EXPECT_NE(tmux().capture().find("C:\\WORK"), std::string::npos) << tmux().capture();

    // F2: the wildcard dialog, opened with "*."; the typed pattern replaces it.
    tmux().sendKeys({"F2"});
    ASSERT_TRUE(tmux().waitForText("Enter wildcard filespec: *.")) << tmux().capture();
    tmux().sendBytes("*.txt");
    ASSERT_TRUE(tmux().waitForText("Enter wildcard filespec: *.TXT")) << tmux().capture();
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) {
        return s.find("Wildcard File Selection") == std::string::npos;
    })) << tmux().capture();

    // Ctrl+click adds "notes" to the tags.
    const Cell notes = cellOf("notes   ");
    ASSERT_GE(notes.row, 0) << tmux().capture();
    tmux().click(notes.col + 1, notes.row, 16);

    tmux().sendKeys({"F1"});
    ASSERT_TRUE(tmux().waitForText("3 files tagged for")) << tmux().capture();
    EXPECT_TRUE(tmux().waitForText("60 total bytes.")) << tmux().capture();
    EXPECT_NE(tmux().capture().find("Tagged Files"), std::string::npos);
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("Tagged Files") == std::string::npos; }))
        << tmux().capture();

    // UNTAG from the menu, then TAGGED again.
    tmux().sendKeys({"M-t"});
    tmux().sendKeys({"u"});
    tmux().sendKeys({"F1"});
    ASSERT_TRUE(tmux().waitForText("0 files tagged for")) << tmux().capture();
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("Tagged Files") == std::string::npos; }))
        << tmux().capture();

    // The keys of a file manager: Home selects SUB alone, Insert untags it
    // and moves to a.txt, Insert tags a.txt, Space tags b.txt.
    tmux().sendKeys({"Home", "IC", "IC", "Space", "F1"});
    ASSERT_TRUE(tmux().waitForText("2 files tagged for")) << tmux().capture();
    EXPECT_TRUE(tmux().waitForText("30 total bytes.")) << tmux().capture();
    tmux().sendKeys({"Enter"});
}

}  // namespace
}  // namespace e2e

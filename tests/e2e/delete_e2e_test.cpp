// Deleting the tagged files end to end: the real PALVERN in a real tmux, the
// files tagged with the keys, the Delete key, its "Batch Delete" question
// answered with Enter.
#include <gtest/gtest.h>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using DeleteEndToEnd = PalvernSession;

TEST_F(DeleteEndToEnd, TheDeleteKeyDeletesTheTaggedFilesAfterOneQuestion) {
    makeWork({{"a.txt", "a"}, {"b.txt", "b"}, {"notes", "n"}});
    writeSettings("[ITEMS]\n"
                  "ITEM {&File}\n"
                  "{E&xit}{}{}{}{EXIT}\n"
                  "[AUTOEXEC]\n"
                  "{Work}{C:\\WORK}{}{}{}\n");

    ASSERT_NO_FATAL_FAILURE(start(home()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 3 files")) << tmux().capture();

    // Home selects SUB alone, Insert untags it and moves on to a.txt, Insert
    // tags a.txt, Space tags b.txt; then Delete.
    tmux().sendKeys({"Home", "IC", "IC", "Space", "DC"});
    ASSERT_TRUE(tmux().waitForText("Batch Delete")) << tmux().capture();
    ASSERT_TRUE(tmux().waitForText("Please confirm deletion of:  a.txt b.txt")) << tmux().capture();
    EXPECT_TRUE(fs::exists(work() / "a.txt"));
    tmux().sendKeys({"Enter"});  // Yes, the default
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 1 file")) << tmux().capture();
    EXPECT_EQ(tmux().capture().find("Batch Delete"), std::string::npos) << tmux().capture();
    EXPECT_FALSE(fs::exists(work() / "a.txt"));
    EXPECT_FALSE(fs::exists(work() / "b.txt"));
    EXPECT_TRUE(fs::exists(work() / "notes"));
    EXPECT_TRUE(fs::is_directory(work() / "sub"));
}

}  // namespace
}  // namespace e2e

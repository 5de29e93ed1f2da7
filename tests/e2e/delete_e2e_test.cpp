// Deleting the tagged files end to end: the real PALVERN in a real tmux, the
// files tagged with the keys, the Delete key, its "Batch Delete" question
// answered with Enter.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(DeleteEndToEnd, TheDeleteKeyDeletesTheTaggedFilesAfterOneQuestion) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const fs::path palvern = buildDirectory() / "palvern";
    ASSERT_TRUE(fs::exists(palvern)) << palvern;

    TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path driveC = dir.path() / "prefix" / "drive_c";
    const fs::path work = driveC / "work";
    fs::create_directories(home);
    fs::create_directories(work / "sub");
    std::ofstream(work / "a.txt") << "a";
    std::ofstream(work / "b.txt") << "b";
    std::ofstream(work / "notes") << "n";
    fs::create_directories(driveC / "WINDOWS");
    std::ofstream(driveC / "WINDOWS" / "palvern.ini") << "[ITEMS]\n"
                                                         "ITEM {&File}\n"
                                                         "{E&xit}{}{}{}{EXIT}\n"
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

    // Home selects SUB alone, Insert untags it and moves on to a.txt, Insert
    // tags a.txt, Space tags b.txt; then Delete.
    tmux.sendKeys({"Home", "IC", "IC", "Space", "DC"});
    ASSERT_TRUE(tmux.waitForText("Batch Delete")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Please confirm deletion of:  a.txt b.txt")) << tmux.capture();
    EXPECT_TRUE(fs::exists(work / "a.txt"));
    tmux.sendKeys({"Enter"});  // Yes, the default
    ASSERT_TRUE(tmux.waitForText("Contains:  1 subdirectory and 1 file")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("Batch Delete"), std::string::npos) << tmux.capture();
    EXPECT_FALSE(fs::exists(work / "a.txt"));
    EXPECT_FALSE(fs::exists(work / "b.txt"));
    EXPECT_TRUE(fs::exists(work / "notes"));
    EXPECT_TRUE(fs::is_directory(work / "sub"));
}

}  // namespace
}  // namespace e2e

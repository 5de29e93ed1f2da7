// The help viewer end to end: the real WINHELP.EXE on Palvern's manual in a
// real tmux, driven with keys.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(WinhelpEndToEnd, ShowsTheManualsIndexFollowsALinkAndCloses) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const std::filesystem::path viewer = buildDirectory() / "winhelp";
    ASSERT_TRUE(std::filesystem::exists(viewer)) << viewer << " is not built";
    const std::string manual = std::string(PALVERN_SOURCE_DIR) + "/resources/help/PALVERN.HLP";

    TempDir dir;
    TmuxSession::Options options;
    options.env["PALVERN_PREFIX"] = (dir.path() / "prefix").string();
    options.env["HOME"] = dir.path().string();
    TmuxSession tmux("'" + viewer.string() + "' '" + manual + "'; echo \"exit $?\"; exec cat", options);
    ASSERT_TRUE(tmux.started());

    ASSERT_TRUE(tmux.waitForText("Palvern Help")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Installing with PVINSTAL")) << tmux.capture();
    tmux.sendKeys({"Enter"});  // the first topic, the contents
    ASSERT_TRUE(tmux.waitForText("Palvern is a menu shell and file manager.")) << tmux.capture();
    tmux.sendKeys({"Tab", "Tab", "Enter"});  // its second link
    ASSERT_TRUE(tmux.waitForText("In the file list:")) << tmux.capture();
    tmux.sendKeys({"BSpace"});
    ASSERT_TRUE(tmux.waitForText("Palvern is a menu shell and file manager.")) << tmux.capture();
    tmux.sendKeys({"Escape"});
    EXPECT_TRUE(tmux.waitForText("exit 0")) << tmux.capture();
}

}  // namespace
}  // namespace e2e

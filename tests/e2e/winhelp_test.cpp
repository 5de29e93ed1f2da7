// The help viewer end to end: the real WINHELP.EXE on Palvern's manual in a
// real tmux, driven with keys.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    std::string command = "'";
    command += viewer.string() + "' '" + manual + "'; echo \"exit $?\"; exec cat";
    TmuxSession tmux(command, options);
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

// A program that asks for help twice: the first request starts the viewer in
// a tmux window of its own, the second hands the file to that viewer, which
// comes to the front on its index instead of a second one starting.
TEST(WinhelpEndToEnd, ASecondRequestReusesTheRunningViewer) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const std::filesystem::path viewer = buildDirectory() / "winhelp";
    const std::filesystem::path caller = buildDirectory() / "tests" / "programs" / "help_caller";
    ASSERT_TRUE(std::filesystem::exists(viewer)) << viewer << " is not built";
    ASSERT_TRUE(std::filesystem::exists(caller)) << caller << " is not built";
    const std::string manual = std::string(PALVERN_SOURCE_DIR) + "/resources/help/PALVERN.HLP";

    TempDir dir;
    const std::filesystem::path windows = dir.path() / "prefix" / "drive_c" / "WINDOWS";
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "SYSTEM.INI") << "[Programs]\nWINHELP.EXE=" << viewer.string() << "\n";
    TmuxSession::Options options;
    options.env["PALVERN_PREFIX"] = (dir.path() / "prefix").string();
    options.env["HOME"] = dir.path().string();
    std::string command = "'";
    command += caller.string() + "' '" + manual + "'";
    TmuxSession tmux(command, options);
    ASSERT_TRUE(tmux.started());
    auto windowCount = [&] {
        std::string list = tmux.tmux({"list-windows", "-t", "S", "-F", "#{window_index}"}).output;
        return std::count(list.begin(), list.end(), '\n');
    };

    ASSERT_TRUE(tmux.waitForText("Help Caller")) << tmux.capture();
    tmux.sendKeys({"h"});
    ASSERT_TRUE(tmux.waitForDisplay("#{window_index}", "1")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Installing with PVINSTAL")) << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Palvern is a menu shell and file manager.")) << tmux.capture();

    tmux.tmux({"select-window", "-t", "S:0"});
    ASSERT_TRUE(tmux.waitForText("request 1 handed")) << tmux.capture();
    tmux.sendKeys({"h"});
    ASSERT_TRUE(tmux.waitForDisplay("#{window_index}", "1")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("Installing with PVINSTAL")) << tmux.capture();
    EXPECT_EQ(windowCount(), 2);
}

}  // namespace
}  // namespace e2e

// An alarm end to end: the real PALVERN in a real tmux, the ALARM dialog
// filled in with the keys for the coming minute, and its box when that
// minute comes on the machine's own clock.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "HH:MM" of the next minute that is still at least 20 seconds away, so that
// the keys are in before it comes.
std::string ComingMinute() {
    std::time_t at = std::time(nullptr) + 80;
    std::tm local{};
    localtime_r(&at, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

TEST(AlarmEndToEnd, AnAlarmSetForTheComingMinuteShowsItsBox) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const fs::path palvern = buildDirectory() / "palvern";
    ASSERT_TRUE(fs::exists(palvern)) << palvern;

    TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path driveC = dir.path() / "prefix" / "drive_c";
    fs::create_directories(home);
    fs::create_directories(driveC / "WINDOWS");
    std::ofstream(driveC / "WINDOWS" / "palvern.ini") << "[ITEMS]\n"
                                                         "ITEM {Opt&ions}\n"
                                                         "{&Alarms...}{}{}{}{ALARM}\n"
                                                         "{E&xit}{}{}{}{EXIT}\n";

    TmuxSession::Options options;
    options.cols = 100;
    options.rows = 35;
    options.env["PALVERN_PREFIX"] = (dir.path() / "prefix").string();
    options.env["HOME"] = home.string();
    const std::string command = "cd '" + home.string() + "' && '" + palvern.string() + "'; echo \"exit $?\"; exec cat";
    TmuxSession tmux(command, options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.waitForText("Options")) << tmux.capture();

    tmux.sendKeys({"M-i", "a"});
    ASSERT_TRUE(tmux.waitForText("Palvern Alarms")) << tmux.capture();
    const std::string minute = ComingMinute();
    // Alarm 1's time, message and event, then its Enabled box; Enter accepts.
    tmux.sendKeys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    tmux.sendBytes(minute);
    tmux.sendKeys({"Tab"});
    tmux.sendBytes("Time to go");
    tmux.sendKeys({"Tab"});
    tmux.sendBytes("{Refresh}{}{}{}{UPDATE}");
    tmux.sendKeys({"Tab", "Space"});
    ASSERT_TRUE(tmux.waitForText("[X] Enabled")) << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) { return s.find("Palvern Alarms") == std::string::npos; }))
        << tmux.capture();

    ASSERT_TRUE(tmux.waitForText("Time to go", 140s)) << "alarm at " << minute << "\n" << tmux.capture();
    EXPECT_NE(tmux.capture().find("Palvern Alarm"), std::string::npos) << tmux.capture();
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(tmux.waitFor([](const std::string& s) { return s.find("Time to go") == std::string::npos; }))
        << tmux.capture();
}

}  // namespace
}  // namespace e2e

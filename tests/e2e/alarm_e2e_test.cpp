// An alarm end to end: the real PALVERN in a real tmux, the ALARM dialog
// filled in with the keys for the coming minute, and its box when that
// minute comes on the machine's own clock.
#include "tests/e2e/palvern_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace e2e {
namespace {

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

using AlarmEndToEnd = PalvernSession;

TEST_F(AlarmEndToEnd, AnAlarmSetForTheComingMinuteShowsItsBox) {
    writeSettings("[ITEMS]\n"
                  "ITEM {Opt&ions}\n"
                  "{&Alarms...}{}{}{}{ALARM}\n"
                  "{E&xit}{}{}{}{EXIT}\n");
    ASSERT_NO_FATAL_FAILURE(start(home()));
    TmuxSession& tmux = this->tmux();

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

#include "shell/session_end.h"

#include <gtest/gtest.h>
#include <string>

#include "platform/api.h"

namespace {

struct Role {
    std::int16_t root;
    std::int16_t restart;
    std::int16_t reboot;
    std::int16_t winClose;
};

TEST(SessionEnd, TheQuestionFitsTheRequestAndTheRole) {
    struct Case {
        Role role;
        const char* caption;
        const char* text;
        UINT type;
    };
    const UINT ask = MB_YESNO | MB_ICONQUESTION;
    const UINT stop = MB_OK | MB_ICONSTOP;
    const Case cases[] = {
        {{1, 1, 0, 1}, "Restart Windows", "Want to end your Palvern session and RESTART Windows?", ask},
        {{0, 1, 0, 1}, "Not in ROOT Palvern", "You must be in the ROOT Palvern to RESTART Windows.", stop},
        {{1, 0, 1, 0}, "Restart Windows", "Want to end your Palvern session and REBOOT your computer?", ask},
        {{0, 0, 1, 0}, "Not in ROOT Palvern", "You must be in the ROOT Palvern to REBOOT your computer.", stop},
        {{1, 0, 0, 1}, "Exit Windows", "Want to end your Palvern session and EXIT Windows?", ask},
        {{1, 0, 0, 0}, "Exit Palvern", "Want to exit this Palvern session?", ask},
        {{0, 0, 0, 1}, "Exit Palvern", "Want to exit this Palvern session?", ask},
    };
    for (const auto& c : cases) {
        ShellState state;
        Settings settings;
        state.IsRoot = c.role.root;
        state.RestartRequested = c.role.restart;
        state.RebootRequested = c.role.reboot;
        settings.WinClose = c.role.winClose;
        const SessionQuestion q = SessionEndQuestion(state, settings);
        EXPECT_STREQ(q.Caption, c.caption) << c.text;
        EXPECT_STREQ(q.Text, c.text);
        EXPECT_EQ(q.Type, c.type) << c.text;
    }
}

TEST(SessionEnd, OnlyTheRootCopyEndsTheSession) {
    struct Case {
        Role role;
        long code;
    };
    const Case cases[] = {
        {{1, 0, 1, 1}, 0x43}, {{1, 1, 0, 0}, 0x42}, {{1, 0, 0, 1}, 0},  {{1, 0, 0, 0}, -1},
        {{0, 0, 1, 1}, -1},   {{0, 1, 0, 1}, -1},   {{0, 0, 0, 1}, -1},
    };
    for (const auto& c : cases) {
        ShellState state;
        Settings settings;
        state.IsRoot = c.role.root;
        state.RestartRequested = c.role.restart;
        state.RebootRequested = c.role.reboot;
        settings.WinClose = c.role.winClose;
        EXPECT_EQ(SessionExitCode(state, settings), c.code)
            << c.role.root << c.role.restart << c.role.reboot << c.role.winClose;
    }
}

}  // namespace

// What KERNEL and GDI reach through USER: the terminal lent to a program run
// in the foreground, and the object tables behind GETHEAPSPACES.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/window_system.h"
#include "platform/user/dialogs/scripted_front_end.h"
#include "platform/user/object_tables.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_support.h"

namespace {

class LowerLayers : public ::testing::Test {
protected:
    void SetUp() override { platform::resetWindowSystem(); }
    void TearDown() override { platform::resetWindowSystem(); }
};

TEST_F(LowerLayers, HeapSpacesComeThroughTheKernelExport) {
    HMODULE kernel = GetModuleHandle("KERNEL");
    ASSERT_TRUE(kernel);
    EXPECT_EQ(GetModuleHandle("c:\\windows\\system\\user.exe"), GetModuleHandle("USER"));
    EXPECT_FALSE(GetModuleHandle("NOSUCH"));
    EXPECT_EQ(GetProcAddress(kernel, "NOSUCHPROC"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("USER"), "GETHEAPSPACES"), nullptr);

    auto heapSpaces = reinterpret_cast<DWORD (*)(HMODULE)>(GetProcAddress(kernel, "GETHEAPSPACES"));
    ASSERT_NE(heapSpaces, nullptr);
    struct Case {
        const char* module;
        platform::HeapSpace table;
    };
    for (const Case& c : {Case{"USER", platform::userHeapSpace()}, Case{"GDI", platform::gdiHeapSpace()}}) {
        DWORD space = heapSpaces(GetModuleHandle(c.module));
        EXPECT_EQ(HIWORD(space), std::min<DWORD>(c.table.total, 0xFFFF)) << c.module;
        EXPECT_EQ(LOWORD(space), std::min<DWORD>(c.table.free, HIWORD(space))) << c.module;
        EXPECT_LE(LOWORD(space), HIWORD(space)) << c.module;
    }
    EXPECT_EQ(heapSpaces(kernel), 0u);
}

class LendingFrontEnd final : public platform::testing::ScriptedFrontEnd {
public:
    void suspend() override { events.push_back("suspend"); }
    void resume() override { events.push_back("resume"); }

    std::vector<std::string> events;
};

// KERNEL lends the terminal through USER to the current front-end, and the
// end of the program reaches USER as a focus-in of the terminal.
TEST_F(LowerLayers, TheTerminalLentToAForegroundProgramComesBackAsAFocusIn) {
    LendingFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    platform::user::state();
    platform::kernel::WindowSystem* windows = platform::kernel::windowSystem();
    ASSERT_NE(windows, nullptr);
    windows->giveTerminal();
    windows->takeTerminalBack();
    platform::setCurrentFrontEnd(nullptr);
    EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"suspend", "resume"}));
    const auto& input = platform::user::state().input;
    ASSERT_FALSE(input.empty());
    const auto* focus = std::get_if<platform::FocusEvent>(&input.back());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->gained);
}

}  // namespace

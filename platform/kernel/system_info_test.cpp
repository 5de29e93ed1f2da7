/*
 * Checks what a program learns when it asks the kernel about its surroundings: version, processor
 * flags, free memory, the Windows directory, module handles, heap spaces and environment. Most
 * calls go straight to the exported function, while the heap test looks its function up by name
 * through a module handle and calls the pointer. Tests that change an input, by rewriting
 * SYSTEM.INI or setting a host environment variable, ask again in the same process, so an answer
 * kept from the first call would fail them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_test_support.h"
#include "platform/user/object_tables.h"

namespace {

using platform::kernel::testing::KernelTest;

class SystemInfoTest : public KernelTest {};

TEST_F(SystemInfoTest, VersionIs310UnlessTheSettingSays30) {
    // The major version is in the low byte and the minor in the high byte: 0x0A03 is 3 and 10,
    // thus 3.10.
    EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
    writeSystemIni("[Session]\nVersion=3.0\n");
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0);
    writeSystemIni("[Session]\nVersion=3.10\n");
    EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
}

TEST_F(SystemInfoTest, FlagsAreEnhancedModeOnA486WithACoprocessor) {
    DWORD flags = GetWinFlags();
    EXPECT_TRUE(flags & WF_ENHANCED);
    EXPECT_TRUE(flags & WF_CPU486);
    EXPECT_TRUE(flags & WF_80x87);
    EXPECT_FALSE(flags & (WF_STANDARD | WF_CPU086 | WF_CPU186 | WF_CPU286 | WF_CPU386 | WF_LARGEFRAME | WF_SMALLFRAME));
    EXPECT_GT(GetFreeSpace(0), 0u);
    EXPECT_GE(GetFreeSpace64(), 1024u);
    // The extra 0x10000000 bytes (256 MB) above 4 GB leave room for free memory to shrink between
    // this call and the next.
    if (GetFreeSpace64() > 0x100000000ull + 0x10000000ull) {
        EXPECT_EQ(GetFreeSpace(0), 0xFFFFFFFFu) << "held to the ceiling, not wrapped";
    }
}

TEST_F(SystemInfoTest, WindowsDirectoryIsCopiedOnlyWhenItFits) {
    char buffer[32];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    std::memset(buffer, 'x', sizeof buffer);
    // The path has 10 characters and needs 11 bytes with its NUL. The return value is 10 here as
    // well, so only the emptied buffer tells that nothing was copied; the 'x' fill shows that this
    // call emptied it.
    EXPECT_EQ(GetWindowsDirectory(buffer, 10), 10u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(SystemInfoTest, HeapSpacesComeThroughTheKernelExport) {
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
        // A total of 0x10000 would wrap to 0 in a 16-bit word, so it is held to 0xFFFF, and the
        // free part to the total reported.
        EXPECT_EQ(HIWORD(space), std::min<DWORD>(c.table.total, 0xFFFF)) << c.module;
        EXPECT_EQ(LOWORD(space), std::min<DWORD>(c.table.free, HIWORD(space))) << c.module;
        EXPECT_LE(LOWORD(space), HIWORD(space)) << c.module;
    }
    EXPECT_EQ(heapSpaces(kernel), 0u);
}

TEST_F(SystemInfoTest, TheEnvironmentAddsComspecAndTemp) {
    char buffer[128];
    EXPECT_EQ(GetEnvironmentVariable("COMSPEC", buffer, sizeof buffer), 14u);
    EXPECT_STREQ(buffer, "C:\\COMMAND.COM");
    ::setenv("COMSPEC", "C:\\OTHER.COM", 1);
    EXPECT_GT(GetEnvironmentVariable("comspec", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "C:\\OTHER.COM");
    EXPECT_GT(GetEnvironmentVariable("TEMP", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetEnvironmentVariable("NO_SUCH_VARIABLE_HERE", buffer, sizeof buffer), 0u);

    bool comspecSeen = false;
    // The block is a run of NUL-terminated strings closed by an empty one, so each step skips a
    // string and its NUL.
    for (LPSTR entry = GetDOSEnvironment(); *entry; entry += std::strlen(entry) + 1)
        comspecSeen = comspecSeen || std::strncmp(entry, "COMSPEC=", 8) == 0;
    EXPECT_TRUE(comspecSeen);
}

}  // namespace

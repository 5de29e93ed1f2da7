/*
 * Checks what the system tells programs about itself: version, mode flags, free memory, the
 * Windows directory and the DOS environment. Two tests change what the answer is made from,
 * SYSTEM.INI or the host's variables, and ask again, so they hold only while the kernel reads
 * those settings afresh on a call. The last test runs a table of locales; each row sets up its
 * variables through scoped objects and undoes them before the next row starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/display_text.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_test_support.h"

namespace {

using platform::kernel::testing::KernelTest;

class SystemInfoTest : public KernelTest {};

TEST_F(SystemInfoTest, VersionIs310UnlessTheSettingSays30) {
    // The low byte is the major version and the high byte the minor: 0x0A03 is 3 and 10, not 3 and
    // 1.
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
    // The figure is a kilobyte count times 1024, so anything but a failed reading or no memory at
    // all is at least 1024.
    EXPECT_GE(GetFreeSpace64(), 1024u);
    // The 256 MB above 4 GB are a margin: free memory can fall between this reading and the next,
    // which must still be over the ceiling.
    if (GetFreeSpace64() > 0x100000000ull + 0x10000000ull) {
        EXPECT_EQ(GetFreeSpace(0), 0xFFFFFFFFu) << "held to the ceiling, not wrapped";
    }
}

TEST_F(SystemInfoTest, WindowsDirectoryIsCopiedOnlyWhenItFits) {
    char buffer[32];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    std::memset(buffer, 'x', sizeof buffer);
    // The path has 10 characters and needs an 11th byte for its end. With a size of 10 nothing is
    // cut short: the buffer becomes an empty string and the result is still the full length, 10.
    // The fill with 'x' shows that the terminator was written by this call.
    EXPECT_EQ(GetWindowsDirectory(buffer, 10), 10u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(SystemInfoTest, TheEnvironmentAddsComspecAndTemp) {
    char buffer[128];
    EXPECT_EQ(GetEnvironmentVariable("COMSPEC", buffer, sizeof buffer), 14u);
    EXPECT_STREQ(buffer, "C:\\COMMAND.COM");
    ::setenv("COMSPEC", "C:\\OTHER.COM", 1);
    // The host's value wins over the built-in one, and the name is matched without regard to case.
    EXPECT_GT(GetEnvironmentVariable("comspec", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "C:\\OTHER.COM");
    EXPECT_GT(GetEnvironmentVariable("TEMP", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetEnvironmentVariable("NO_SUCH_VARIABLE_HERE", buffer, sizeof buffer), 0u);

    bool comspecSeen = false;
    // The block is a run of strings, each with its own terminator, and an empty string ends it;
    // the step is therefore the length plus one.
    for (LPSTR entry = GetDOSEnvironment(); *entry; entry += std::strlen(entry) + 1)
        comspecSeen = comspecSeen || std::strncmp(entry, "COMSPEC=", 8) == 0;
    EXPECT_TRUE(comspecSeen);
}

// A variable set or unset for as long as it lives, as it was afterwards.
class ScopedHostVariable {
public:
    ScopedHostVariable(const char* name, const char* value) : m_name(name) {
        // The value is copied, since the pointer getenv gives may not outlive the setenv below. An
        // unset variable leaves m_before without a value, which the destructor keeps apart from
        // one that was set but empty.
        if (const char* before = std::getenv(name))
            m_before = before;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedHostVariable() {
        if (m_before)
            ::setenv(m_name, m_before->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedHostVariable(const ScopedHostVariable&) = delete;
    ScopedHostVariable& operator=(const ScopedHostVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_before;
};

TEST_F(SystemInfoTest, InUtf8APagerIsToldTheTextIsUtf8OnlyWhenNothingElseSaysSo) {
    struct Case {
        platform::kernel::AnsiCodePage page;
        const char* lang;
        const char* lcAll;
        const char* lessCharset;
        const char* expected;  // LESSCHARSET as the programs get it; null: none
    } cases[] = {
        {platform::kernel::AnsiCodePage::Utf8, nullptr, nullptr, nullptr, "utf-8"},
        {platform::kernel::AnsiCodePage::Utf8, "C", nullptr, nullptr, "utf-8"},
        {platform::kernel::AnsiCodePage::Utf8, "de_DE.UTF-8", nullptr, nullptr, nullptr},
        {platform::kernel::AnsiCodePage::Utf8, "de_DE.UTF-8", "C", nullptr, "utf-8"},
        {platform::kernel::AnsiCodePage::Utf8, nullptr, "en_US.utf8", nullptr, nullptr},
        {platform::kernel::AnsiCodePage::Utf8, nullptr, nullptr, "latin1", "latin1"},
        {platform::kernel::AnsiCodePage::Windows1252, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "-") + " " + (c.lcAll ? c.lcAll : "-"));
        platform::kernel::ScopedAnsiCodePage page(c.page);
        // LC_CTYPE is unset in each row, or the host's own value could decide the result. LC_ALL
        // outranks LANG: with LANG=de_DE.UTF-8 and LC_ALL=C the locale is not UTF-8, so the pager
        // has to be told.
        ScopedHostVariable lang("LANG", c.lang), lcAll("LC_ALL", c.lcAll), lcType("LC_CTYPE", nullptr),
            less("LESSCHARSET", c.lessCharset);
        char buffer[32] = {};
        const DWORD got = GetEnvironmentVariable("LESSCHARSET", buffer, sizeof buffer);
        if (c.expected) {
            EXPECT_STREQ(buffer, c.expected);
        } else {
            EXPECT_EQ(got, 0u) << buffer;
        }
    }
}

}  // namespace

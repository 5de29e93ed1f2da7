// The clipboard's rules: blocks pass to it, the two text formats are offered
// from each other, and calls out of order are refused. A task of the session
// shares the clipboard with the other tasks of its prefix and with the
// host's clipboard, converting text at the edge.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/harness.h"
#include "platform/kernel/display_text.h"
#include "platform/user/clipboard_text.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using platform::user::CodePage;

HGLOBAL textBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

std::string read(HANDLE data) {
    HGLOBAL block(data);
    auto* p = static_cast<const char*>(GlobalLock(block));
    std::string text = p ? p : "";
    GlobalUnlock(block);
    return text;
}

// Empties the clipboard and sets one text format, as a program copies.
void copy(UINT format, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(format, textBlock(text));
    CloseClipboard();
}

// The text of a format, or nullopt when the clipboard has none, as a
// program pastes: it asks first and then reads.
std::optional<std::string> paste(UINT format) {
    if (!IsClipboardFormatAvailable(format))
        return std::nullopt;
    if (!OpenClipboard(0))
        return std::nullopt;
    HANDLE data = GetClipboardData(format);
    std::optional<std::string> text = data ? std::optional<std::string>(read(data)) : std::nullopt;
    CloseClipboard();
    return text;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { platform::resetWindowSystem(); }
    void TearDown() override { platform::resetWindowSystem(); }
};

TEST_F(Clipboard, TextIsOfferedInBothCodePages) {
    struct Case {
        UINT setAs;
        const char* text;
        UINT askFor;
        const char* expected;
    };
    const Case cases[] = {
        {CF_TEXT, "caf\xE9 \xBD", CF_TEXT, "caf\xE9 \xBD"},
        {CF_TEXT, "caf\xE9 \xBD", CF_OEMTEXT, "caf\x82 \xAB"},
        {CF_OEMTEXT, "\x82t\x82", CF_TEXT, "\xE9t\xE9"},
        {CF_OEMTEXT, "\xC4\xB3", CF_TEXT, "-|"},  // box drawing has no ANSI form
        {CF_TEXT, "\x81", CF_OEMTEXT, "?"},       // a byte of no character ends nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(c.setAs, textBlock(c.text));
        CloseClipboard();
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
        ASSERT_TRUE(OpenClipboard(0));
        EXPECT_EQ(read(GetClipboardData(c.askFor)), c.expected);
        CloseClipboard();
    }
}

TEST_F(Clipboard, CallsOutOfOrderAreRefused) {
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    EXPECT_FALSE(SetClipboardData(CF_TEXT, textBlock("x")));
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(OpenClipboard(0)) << "already open";
    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "empty";
    HGLOBAL first = textBlock("first");
    SetClipboardData(CF_TEXT, first);
    SetClipboardData(CF_TEXT, textBlock("second"));
    EXPECT_EQ(GlobalSize(first), 0u) << "the replaced block was the clipboard's to free";
    EXPECT_EQ(read(GetClipboardData(CF_TEXT)), "second");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST(ClipboardText, Utf8AnsiTextPassesAsItIsWithDosLineEnds) {
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    using platform::user::clipboardTextOfHost;
    using platform::user::hostTextOfClipboard;
    EXPECT_EQ(clipboardTextOfHost("日本\nrésumé 🙂", CodePage::Ansi), "日本\r\nrésumé 🙂");
    EXPECT_EQ(hostTextOfClipboard("日本\r\nrésumé\xff", CodePage::Ansi), "日本\nrésumé?");
    EXPECT_EQ(clipboardTextOfHost("r\xc3\xa9", CodePage::Oem), "r\x82");  // OEM text stays code page 437
}

TEST(ClipboardText, CrossesBetweenTheCodePagesAndUtf8) {
    struct Case {
        CodePage page;
        std::string host;    // UTF-8, LF
        std::string inside;  // the code page, CR LF
    };
    // Both ways.
    const Case both[] = {
        {CodePage::Ansi, "caf\xC3\xA9 \xC2\xBD\nnext\n", "caf\xE9 \xBD\r\nnext\r\n"},
        {CodePage::Ansi, "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94", "\x80 \x93q\x94 \x97"},
        {CodePage::Oem, "caf\xC3\xA9 \xC2\xBD\n", "caf\x82 \xAB\r\n"},
        {CodePage::Oem,
         "\xE2\x94\x82"
         "box\xE2\x94\x80\xE2\x94\x90",
         "\xB3"
         "box\xC4\xBF"},
        {CodePage::Ansi, "a\rb", "a\rb"},  // a lone CR is no line end
        {CodePage::Ansi, "", ""},
    };
    for (const Case& c : both) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(platform::user::clipboardTextOfHost(c.host, c.page), c.inside);
        EXPECT_EQ(platform::user::hostTextOfClipboard(c.inside, c.page), c.host);
    }
    // Host to inside: what the code page lacks.
    const Case in[] = {
        {CodePage::Ansi, "a\r\nb", "a\r\nb"},                    // a CR LF stays one line end
        {CodePage::Ansi, "\xE2\x94\x82\xE2\x94\x80", "|-"},      // box drawing: the nearest
        {CodePage::Oem, "\xC3\x83", "A"},                        // no Ã in 437: the plain letter
        {CodePage::Oem, "\xE2\x82\xAC", "?"},                    // nor a euro
        {CodePage::Ansi, "\xE6\x97\xA5\xF0\x9F\x98\x80", "??"},  // in neither
        {CodePage::Ansi,
         "\xFF"
         "a\xC3"
         "b\xC0\xAF\xED\xA0\x80",
         "?a?b?????"},                                   // bad UTF-8, byte by byte
        {CodePage::Oem, std::string("a\0b", 3), "a?b"},  // a zero would end the block
    };
    for (const Case& c : in) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(platform::user::clipboardTextOfHost(c.host, c.page), c.inside);
    }
    // Inside to host.
    const Case out[] = {
        {CodePage::Ansi, "?", "\x81"},  // one of the five bytes of no character
        {CodePage::Ansi, "ab", std::string("ab\0cd", 5)},
    };
    for (const Case& c : out) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(platform::user::hostTextOfClipboard(c.inside, c.page), c.host);
    }
}

// A task of the session on a prefix of its own, with nothing of the
// person's desktop or tmux; the program's screen is headless.
class SessionClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        platform::shareClipboardWithSession(true);
        m_prefix.setEnv("PATH", tools().string() + ":/usr/bin:/bin");
        fs::create_directories(tools());
    }
    void TearDown() override { platform::shareClipboardWithSession(false); }

    fs::path tools() const { return m_prefix.root() / "tools"; }
    fs::path store() const { return m_prefix.root() / "store"; }

    // A fake desktop tool: copies keep what they get in `store`, pastes
    // print it (and fail when there is none).
    void fakeTool(const std::string& name, const std::string& copyWord, const std::string& body = {}) {
        TestPrefix::write(tools() / name, "#!/bin/sh\n" + body + "for a; do [ \"$a\" = " + copyWord + " ] && { echo "
                                              + name + " > '" + store().string() + ".by'; exec cat > '"
                                              + store().string()
                                              + "'; }; done\n"
                                                "exec cat '"
                                              + store().string() + "' 2>/dev/null\n");
        fs::permissions(tools() / name, fs::perms::owner_all);
    }

    // Runs `work` in another task of the same prefix (a process that starts
    // with an empty clipboard of its own) and returns what it printed.
    static std::string inOtherTask(const std::function<std::string()>& work) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return "no pipe";
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            platform::resetWindowSystem();
            std::string said = work();
            (void)!::write(pipeFds[1], said.data(), said.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
        return said;
    }

    TestPrefix m_prefix{"clipboard"};
    platform::headless::Harness m_harness;
};

TEST_F(SessionClipboard, TwoTasksOfAPrefixShareIt) {
    // The bytes come back as they were set, one that stands for no
    // character too.
    copy(CF_TEXT, "caf\xE9 \x81\r\n");
    EXPECT_EQ(inOtherTask([] { return paste(CF_TEXT).value_or("none") + "|" + paste(CF_OEMTEXT).value_or("none"); }),
              "caf\xE9 \x81\r\n|caf\x82 ?\r\n");

    // The other task copies; this one sees it the next time it asks.
    inOtherTask([] {
        copy(CF_TEXT, "from the other task\r\n");
        return "";
    });
    EXPECT_EQ(paste(CF_TEXT), "from the other task\r\n");

    // An emptied clipboard is empty for every task.
    inOtherTask([] {
        OpenClipboard(0);
        EmptyClipboard();
        CloseClipboard();
        return "";
    });
    EXPECT_EQ(paste(CF_TEXT), std::nullopt);

    // A task of another prefix has a clipboard of its own.
    copy(CF_TEXT, "mine");
    EXPECT_EQ(inOtherTask([&] {
                  ::setenv("PALVERN_PREFIX", (m_prefix.root() / "other").c_str(), 1);
                  return paste(CF_TEXT).value_or("none");
              }),
              "none");
}

TEST_F(SessionClipboard, AFilePlantedInItsPlaceIsNotRead) {
    copy(CF_TEXT, "mine");
    fs::path current = m_prefix.prefix() / "clipboard" / "current";
    ASSERT_TRUE(fs::exists(current));
    EXPECT_EQ(fs::status(current).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(current.parent_path()).permissions(), fs::perms::owner_all);
    // A link to a file in the clipboard's own form, planted by someone who
    // could write the folder.
    TestPrefix::write(m_prefix.root() / "planted", "palvern clipboard 1\ntext 7\n\nplanted");
    fs::remove(current);
    fs::create_symlink(m_prefix.root() / "planted", current);
    EXPECT_EQ(inOtherTask([] { return paste(CF_TEXT).value_or("none"); }), "none");

    // Nor does a damaged file count.
    fs::remove(current);
    TestPrefix::write(current, "palvern clipboard 1\ntext 99\n\nshort");
    EXPECT_EQ(inOtherTask([] { return paste(CF_TEXT).value_or("none"); }), "none");
}

TEST_F(SessionClipboard, FollowsTheDesktopClipboardThatIsThere) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> environment;
        std::vector<std::pair<const char*, const char*>> tools;  // name, its copy switch
        const char* used;                                        // nullptr: the terminal's clipboard
    };
    const Case cases[] = {
        {"Wayland first",
         {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":9"}},
         {{"wl-copy", "--type"}, {"wl-paste", "never"}, {"xclip", "-in"}},
         "wl-copy"},
        {"X11 with xclip", {{"DISPLAY", ":9"}}, {{"xclip", "-in"}, {"xsel", "--input"}}, "xclip"},
        {"X11 with xsel", {{"DISPLAY", ":9"}}, {{"xsel", "--input"}}, "xsel"},
        {"Wayland tools without Wayland", {{"DISPLAY", ":9"}}, {{"wl-copy", "--type"}, {"xsel", "--input"}}, "xsel"},
        {"a display without tools", {{"DISPLAY", ":9"}, {"WAYLAND_DISPLAY", "wayland-9"}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tools());
        fs::create_directories(tools());
        fs::remove(store());
        fs::remove(store().string() + ".by");
        for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
            m_prefix.unsetEnv(name);
        for (auto [name, value] : c.environment)
            m_prefix.setEnv(name, std::string(value));
        for (auto [name, word] : c.tools)
            fakeTool(name, word);
        const auto terminalBefore = m_harness.frontEnd().terminalClipboard().size();

        copy(CF_TEXT, "caf\xE9\r\n\xBD");
        if (c.used) {
            EXPECT_EQ(TestPrefix::read(store()), "caf\xC3\xA9\n\xC2\xBD");
            EXPECT_EQ(TestPrefix::read(store().string() + ".by"), std::string(c.used) + "\n");
            EXPECT_EQ(m_harness.frontEnd().terminalClipboard().size(), terminalBefore);

            // The person copies on the desktop: every program sees that.
            TestPrefix::write(store(), "desktop \xE2\x94\x82 \xC3\xA9\n");
            EXPECT_EQ(paste(CF_TEXT), "desktop | \xE9\r\n");
            EXPECT_EQ(paste(CF_OEMTEXT), "desktop \xB3 \x82\r\n");
            EXPECT_EQ(inOtherTask([] { return paste(CF_TEXT).value_or("none"); }), "desktop | \xE9\r\n");
            // A desktop that cannot be read for a moment brings back nothing older.
            fs::remove(store());
            EXPECT_EQ(paste(CF_TEXT), "desktop | \xE9\r\n");
        } else {
            ASSERT_EQ(m_harness.frontEnd().terminalClipboard().size(), terminalBefore + 1);
            EXPECT_EQ(m_harness.frontEnd().terminalClipboard().back(), "caf\xC3\xA9\n\xC2\xBD");
            EXPECT_EQ(paste(CF_TEXT), "caf\xE9\r\n\xBD") << "the session keeps it";
        }
    }
}

TEST_F(SessionClipboard, DesktopToolsAreNeverTakenFromTheCurrentDirectory) {
    m_prefix.setEnv("DISPLAY", std::string(":9"));
    fs::path here = m_prefix.root() / "downloaded";
    fs::create_directories(here / "bin");
    fs::path saved = fs::current_path();
    fs::current_path(here);
    m_prefix.setEnv("PATH", std::string(".:bin:") + tools().string() + ":/usr/bin:/bin");
    for (fs::path planted : {here / "xclip", here / "bin" / "xclip"}) {
        TestPrefix::write(planted, "#!/bin/sh\ntouch '" + (m_prefix.root() / "PWNED").string() + "'\n");
        fs::permissions(planted, fs::perms::owner_all);
    }
    copy(CF_TEXT, "text");
    EXPECT_EQ(paste(CF_TEXT), "text");
    fs::current_path(saved);
    EXPECT_FALSE(fs::exists(m_prefix.root() / "PWNED"));
}

TEST_F(SessionClipboard, ADesktopToolThatHangsOrFloodsIsLeftBehind) {
    m_prefix.setEnv("DISPLAY", std::string(":9"));
    copy(CF_TEXT, "before");
    struct Case {
        const char* what;
        const char* paste;  // what the fake xclip does when asked for text
    };
    const fs::path runs = m_prefix.root() / "runs";
    const Case cases[] = {
        {"floods", "exec yes 0123456789abcdef\n"},
        {"fails", "echo partial; exit 1\n"},
        {"hangs", "exec sleep 600\n"},  // past the test's guard, unless it is stopped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPrefix::write(tools() / "xclip", "#!/bin/sh\necho >> '" + runs.string() + "'\n" + c.paste);
        fs::permissions(tools() / "xclip", fs::perms::owner_all);
        EXPECT_EQ(paste(CF_TEXT), "before") << "the session's text stands";
    }
    // After the wait for the one that hung, it is passed over for a while.
    fs::remove(runs);
    EXPECT_EQ(paste(CF_TEXT), "before");
    EXPECT_FALSE(fs::exists(runs));
    // A copy tool that leaves a process behind to serve the text (as the
    // real ones do) is done when it exits: it took the text, and nothing
    // went to the terminal's clipboard instead.
    const fs::path server = m_prefix.root() / "server.pid";
    fs::remove(tools() / "xclip");
    fakeTool("xsel", "--input", "[ \"$2\" = --input ] && { sleep 600 & echo $! > '" + server.string() + "'; }\n");
    const auto terminalBefore = m_harness.frontEnd().terminalClipboard().size();
    copy(CF_TEXT, "after");
    EXPECT_EQ(TestPrefix::read(store()), "after");
    EXPECT_EQ(m_harness.frontEnd().terminalClipboard().size(), terminalBefore);
    if (pid_t pid = std::atoi(TestPrefix::read(server).c_str()); pid > 0)
        ::kill(pid, SIGKILL);

    // One that fails before it reads (no display to talk to) while a long
    // text waits for it: the text goes to the terminal's clipboard instead.
    TestPrefix::write(tools() / "xsel", "#!/bin/sh\nexit 1\n");
    const std::string longText(300000, 'x');
    copy(CF_TEXT, longText);
    ASSERT_EQ(m_harness.frontEnd().terminalClipboard().size(), terminalBefore + 1);
    EXPECT_EQ(m_harness.frontEnd().terminalClipboard().back(), longText);
}

TEST_F(SessionClipboard, InsideTmuxItIsTheServersPasteBuffer) {
    if (!e2e::haveTmux())
        GTEST_SKIP() << "tmux is not installed";
    e2e::TmuxSession tmux("sleep 600", {});
    ASSERT_TRUE(tmux.started());
    std::string socket = tmux.display("#{socket_path}");
    m_prefix.setEnv("TMUX", socket + ",1,0");
    const std::size_t terminalBefore = m_harness.frontEnd().terminalClipboard().size();

    // Text that a tmux command line would read as more than text.
    copy(CF_TEXT, "-caf\xE9 \xBD;\r\n#{pane_pid} \\;");
    EXPECT_EQ(tmux.tmux({"save-buffer", "-"}).output, "-caf\xC3\xA9 \xC2\xBD;\n#{pane_pid} \\;");
    EXPECT_EQ(m_harness.frontEnd().terminalClipboard().size(), terminalBefore) << "tmux took it";

    ASSERT_EQ(tmux.tmux({"set-buffer", "--", "from tmux \xE2\x94\x82 \xC3\xA9"}).status, 0);
    EXPECT_EQ(paste(CF_TEXT), "from tmux | \xE9");
    EXPECT_EQ(paste(CF_OEMTEXT), "from tmux \xB3 \x82");
}

}  // namespace

// WinHelp: where it looks for a help file, and whether it starts a viewer or
// hands the request to the one that runs.
#include "platform/help/help.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"
#include "platform/help/help_request.h"
#include "platform/kernel/tasks.h"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A prefix whose SYSTEM.INI maps WINHELP.EXE to a script that notes its
// arguments, so that a started viewer can be seen.
class WinHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefix.emplace("winhelp");
        m_dir = m_prefix->root();
        m_windows = m_dir / "prefix" / "drive_c" / "WINDOWS";
        fs::create_directories(m_windows);
        fs::create_directories(m_dir / "prefix" / "drive_c" / "docs");
        m_started = m_dir / "started";
        fs::path script = m_dir / "viewer.sh";
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << m_started.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(m_windows / "SYSTEM.INI") << "[Programs]\nWINHELP.EXE=" << script.string() << "\n";
        std::ofstream(m_windows / "palvern.hlp") << "@help H\n@topic a A\n";
        std::ofstream(m_dir / "prefix" / "drive_c" / "docs" / "own.hlp") << "@help H\n@topic a A\n";

        m_prefix->unsetEnv("TMUX");
        ASSERT_EQ(dos_chdir("C:\\DOCS"), 0);
        ASSERT_EQ(dos_chdrive(3), 0);
    }

    void TearDown() override {
        if (m_viewer > 0) {
            ::kill(m_viewer, SIGKILL);
            ::waitpid(m_viewer, nullptr, 0);
        }
        m_prefix.reset();
    }

    // A live process entered in the session as a help viewer.
    void fakeRunningViewer() {
        m_viewer = ::fork();
        ASSERT_GE(m_viewer, 0);
        if (m_viewer == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        platform::kernel::TaskEntry entry;
        entry.pid = m_viewer;
        entry.module = "WINHELP.EXE";
        ASSERT_TRUE(platform::kernel::TaskRegistry::forSession().add(entry));
    }

    std::optional<TestPrefix> m_prefix;
    fs::path m_dir, m_windows, m_started;
    pid_t m_viewer = 0;
};

TEST_F(WinHelpTest, StartsTheViewerOnTheFileOfTheCurrentOrTheWindowsDirectory) {
    EXPECT_TRUE(WinHelp(0, "PALVERN.HLP", HELP_INDEX, 0));
    EXPECT_TRUE(WinHelp(0, "OWN.HLP", HELP_INDEX, 0));
    std::string started = readText(m_started);
    EXPECT_NE(started.find("/prefix/drive_c/WINDOWS/palvern.hlp\n"), std::string::npos) << started;
    EXPECT_NE(started.find("/prefix/drive_c/docs/own.hlp\n"), std::string::npos) << started;
    EXPECT_FALSE(fs::exists(platform::help::requestPath()));

    // Nothing to close, and no other command is offered.
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_QUIT, 0));
    EXPECT_FALSE(WinHelp(0, "PALVERN.HLP", HELP_CONTEXT, 7));
    EXPECT_FALSE(WinHelp(0, "", HELP_INDEX, 0));
}

TEST_F(WinHelpTest, ARunningViewerGetsTheRequestInsteadOfASecondOne) {
    fakeRunningViewer();
    EXPECT_TRUE(WinHelp(0, "PALVERN.HLP", HELP_INDEX, 0));
    EXPECT_FALSE(fs::exists(m_started));
    std::optional<platform::help::HelpRequest> request = platform::help::takeRequest(platform::help::requestPath());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, platform::help::HelpRequest::Kind::Index);
    EXPECT_EQ(request->file, "C:\\WINDOWS\\PALVERN.HLP");

    EXPECT_TRUE(WinHelp(0, nullptr, HELP_QUIT, 0));
    request = platform::help::takeRequest(platform::help::requestPath());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, platform::help::HelpRequest::Kind::Quit);
}

}  // namespace

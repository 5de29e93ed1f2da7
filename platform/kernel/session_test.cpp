/*
 * Runs ExitWindows against a real second task and a registry in the test's own prefix, and checks
 * what is left afterwards. The calls that end the caller run inside EXPECT_EXIT, which uses a
 * child process, so the test process survives to look at the registry, the files and the other
 * task. That task is a child of the test process itself, which is what lets waitpid tell how it
 * ended.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_test_support.h"
#include "platform/kernel/program_lookup.h"
#include "platform/kernel/tasks.h"

namespace platform::kernel {
namespace {

using testing::KernelTest;
namespace fs = std::filesystem;
using testing::readFile;

class ExitWindowsTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        // Another task of the session: a child of the test, so that the
        // test can see how it ended.
        m_other = ::fork();
        if (m_other == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until exec is done the child is still a copy of the test, so the wait is for its name to
        // become "sleep" before it is registered.
        ASSERT_TRUE(testing::waitFor([&] {
            auto start = processStartTime(m_other);
            return start && readFile("/proc/" + std::to_string(m_other) + "/comm") == "sleep\n";
        }));
        ASSERT_TRUE(
            TaskRegistry(m_prefix / "tasks").add({m_other, 0, ::getpid(), TaskKind::Started, "SLEEP.EXE", {}, {}}));
    }

    void TearDown() override {
        // m_other must be above zero here: kill() takes 0 as the whole process group and -1, which
        // a failed fork leaves, as every process it may signal.
        if (m_other > 0) {
            ::kill(m_other, SIGKILL);
            ::waitpid(m_other, nullptr, 0);
        }
        KernelTest::TearDown();
    }

    // How the other task ended, once it has.
    int otherTaskSignal() {
        // The result is 0 when the task has not ended in time, -1 when it exited by itself, and
        // otherwise the signal. Clearing m_other keeps TearDown from signalling a process ID that
        // has been reaped.
        int status = 0;
        pid_t done = 0;
        testing::waitFor([&] { return (done = ::waitpid(m_other, &status, WNOHANG)) == m_other; });
        if (done != m_other)
            return 0;
        m_other = 0;
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

    bool registryEmpty() const {
        std::error_code ec;
        // is_empty gives false with an error for a missing directory, so that case needs the
        // second test.
        return fs::is_empty(m_prefix / "tasks", ec) || !fs::exists(m_prefix / "tasks");
    }

    pid_t m_other = 0;
};

TEST_F(ExitWindowsTest, EndingTheSessionEndsTheOtherTasksAndTheCaller) {
    EXPECT_EXIT(ExitWindows(0, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(otherTaskSignal(), SIGTERM);
    EXPECT_TRUE(registryEmpty());
}

TEST_F(ExitWindowsTest, EndingTheSessionClosesTheTmuxWindowsItOpened) {
    if (!findOnHostPath("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    testing::TmuxServer server(m_root / "tmux.sock");
    ASSERT_TRUE(server.started());
    ::setenv("TMUX", ((m_root / "tmux.sock").string() + ",0," + server.sessionNumber()).c_str(), 1);
    ::setenv("RECORD_HOLD", (m_root / "never").c_str(), 1);
    ASSERT_GE(WinExec("RECORD.EXE", 6), 33u);
    // The server's first window and the one RECORD.EXE runs in; only the second may go.
    ASSERT_EQ(server.windows().size(), 2u);

    EXPECT_EXIT(ExitWindows(0, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(testing::waitFor([&] { return server.windows().size() == 1; }));
    EXPECT_EQ(otherTaskSignal(), SIGTERM);
    EXPECT_TRUE(registryEmpty());
}

TEST_F(ExitWindowsTest, RestartEndsTheSessionAndStartsTheShellInTheCallersPlace) {
    writeSystemIni("[boot]\nshell=RECORD.EXE\n");
    // A program of that name in the directory the session was in is not
    // the shell.
    testing::writeFile(work() / "record.exe", "#!/bin/sh\ntouch '" + (m_root / "PWNED").string() + "'\n", true);
    // execve puts the shell in the caller's place, so the exit code is the one of RECORD.EXE.
    EXPECT_EXIT(ExitWindows(EW_RESTARTWINDOWS, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(otherTaskSignal(), SIGTERM);
    auto record = waitForRecord();
    ASSERT_TRUE(record) << "the shell did not start";
    EXPECT_FALSE(fs::exists(m_root / "PWNED"));
    EXPECT_TRUE(record->args.empty());
    EXPECT_EQ(record->values["COMSPEC"], "C:\\COMMAND.COM");
}

TEST_F(ExitWindowsTest, RebootWithoutACommandEndsTheSessionAndSaysHowToSetOne) {
    EXPECT_EXIT(ExitWindows(EW_REBOOTSYSTEM, 0), ::testing::ExitedWithCode(0),
                "No reboot command is set(.|\n)*Reboot=(.|\n)*\\[Session\\](.|\n)*SYSTEM.INI");
    EXPECT_EQ(otherTaskSignal(), SIGTERM);
    EXPECT_TRUE(registryEmpty());
}

TEST_F(ExitWindowsTest, RebootRunsTheCommandOfTheSetting) {
    writeSystemIni("[Session]\nReboot=echo rebooting > " + (m_root / "rebooted").string() + "\n");
    EXPECT_EXIT(ExitWindows(EW_REBOOTSYSTEM, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(m_root / "rebooted"), "rebooting\n");
    EXPECT_EQ(otherTaskSignal(), SIGTERM);
}

TEST_F(ExitWindowsTest, AnUnknownCodeEndsNothing) {
    // ExitWindows returns for a refused code, so no EXPECT_EXIT is needed.
    EXPECT_EQ(ExitWindows(0x44, 0), FALSE);
    EXPECT_EQ(TaskRegistry(m_prefix / "tasks").live().size(), 1u);
}

}  // namespace
}  // namespace platform::kernel

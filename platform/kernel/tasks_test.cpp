/*
 * Tests the task registry against real processes: children are forked, entered, killed and reaped,
 * and the tests then look at both the returned entries and the files left in the prefix's tasks
 * folder. Some go through the program-facing calls, registerCurrentTask(), WinExec() and
 * GetNumTasks(); the others write entries with add() or by hand to reach states a normal run
 * seldom shows. Since an entry counts only while its process lives, a child must be seen running
 * before it is entered.
 */
#include "platform/kernel/tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_test_support.h"
#include "platform/kernel/session.h"

namespace platform::kernel {
namespace {

using testing::KernelTest;
namespace fs = std::filesystem;

class TasksTest : public KernelTest {
protected:
    // A new object each time loses nothing, as the state is in the files. It must name the same
    // folder as TaskRegistry::forSession(), which GetNumTasks() uses.
    TaskRegistry registry() const { return TaskRegistry(m_prefix / "tasks"); }

    // A child that waits to be killed.
    pid_t startSleeper() {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Noted at once, so that TearDown() ends the child even when an assertion leaves the test
        // early.
        m_children.push_back(pid);
        return pid;
    }

    void TearDown() override {
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // The children are killed and reaped before the base class cleans up, so none outlives its
        // test.
        KernelTest::TearDown();
    }

    std::vector<pid_t> m_children;
};

TEST_F(TasksTest, TwoProgramsOfOnePrefixAreTwoTasksAndTheSecondSeesItsPreviousInstance) {
    TaskRegistration first = registerCurrentTask("PALVERN.EXE");
    EXPECT_FALSE(first.previousInstance);
    EXPECT_GE(first.instance.value(), 33);
    EXPECT_EQ(GetNumTasks(), 1u);

    // The second copy: a child that enters itself, reports what it saw, and
    // waits for the word to end.
    int report[2];
    // Two pipes, one for each direction: the child reports on the first and then blocks on the
    // second, which keeps it alive while the parent counts.
    int release[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = ::fork();
    if (child == 0) {
        TaskRegistration second = registerCurrentTask("/opt/build/palvern");
        // The same pid registers again, so this replaces the child's entry instead of adding one.
        // The count below is therefore 2, not 3.
        TaskRegistration other = registerCurrentTask("PVINSTAL.EXE");
        int seen[3] = {second.previousInstance.value(), static_cast<int>(GetNumTasks()),
                       other.previousInstance.value()};
        [[maybe_unused]] auto written = ::write(report[1], seen, sizeof seen);
        char byte;
        [[maybe_unused]] auto got = ::read(release[0], &byte, 1);
        ::_exit(0);
    }
    int seen[3] = {};
    // Blocks until the child has registered and reported, so the count of 2 further down does not
    // depend on timing.
    ASSERT_EQ(::read(report[0], seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    EXPECT_EQ(seen[0], first.instance.value());
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 0) << "another program has no previous instance";
    EXPECT_EQ(GetNumTasks(), 2u);

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    // The child left through _exit, which runs no exit handlers, so its file is still there.
    // Counting the tasks finds the process gone and deletes it.
    EXPECT_EQ(GetNumTasks(), 1u) << "the ended copy's entry is dropped";
    for (int fd : {report[0], report[1], release[0], release[1]})
        ::close(fd);
    // The test process lives on after this test, so its own entry would stay valid until exit; it
    // is taken out by hand.
    registry().remove(::getpid());
}

TEST_F(TasksTest, AProgramWinExecStartedIsATaskWhileItLives) {
    const fs::path release = m_root / "release";
    ::setenv("RECORD_HOLD", release.c_str(), 1);
    // Results below 33 are not instance handles: instanceHandleOf() starts at 33, and the error
    // codes lie beneath it.
    ASSERT_GE(WinExec("RECORD.EXE", 0), 33u);
    ASSERT_TRUE(waitForRecord());
    auto tasks = registry().live();
    // This process has not registered here, so the list holds the started program alone.
    // GetNumTasks() adds the unlisted caller, which gives 2.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].module, "RECORD.EXE");
    EXPECT_EQ(tasks[0].kind, TaskKind::Started);
    EXPECT_EQ(GetNumTasks(), 2u) << "the caller and the program it started";

    testing::writeFile(release, "");
    // The program needs a moment to end once the release file exists, so the count is polled
    // rather than read once.
    EXPECT_TRUE(testing::waitFor([] { return GetNumTasks() == 1; }));
}

TEST_F(TasksTest, EntriesOfEndedOrReplacedProcessesAreDropped) {
    pid_t sleeper = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(sleeper).has_value(); }));
    TaskEntry live{sleeper, 0, ::getpid(), TaskKind::Started, "SLEEP.EXE", {}, {}};
    ASSERT_TRUE(registry().add(live));

    TaskEntry reused = live;
    reused.pid = ::getpid();
    // One tick off is enough: the pid is alive, but the start times must be equal for the entry to
    // count.
    reused.startTime = *processStartTime(::getpid()) + 1;  // the pid of another, earlier process
    ASSERT_TRUE(registry().add(reused));

    pid_t ended = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(ended).has_value(); }));
    TaskEntry gone{ended, 0, ::getpid(), TaskKind::Started, "SLEEP.EXE", {}, {}};
    // Entered while the child still runs, because add() looks up the start time itself and would
    // refuse an ended process.
    ASSERT_TRUE(registry().add(gone));
    ::kill(ended, SIGKILL);
    ::waitpid(ended, nullptr, 0);

    // A line without "=" sets no field, so the pid stays 0 and the file is dropped whether or not
    // a process 12345 exists.
    testing::writeFile(m_prefix / "tasks" / "12345", "not an entry\n");

    auto tasks = registry().live();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].pid, sleeper);
    EXPECT_EQ(tasks[0].module, "SLEEP.EXE");
    // Counting the files shows that the three stale ones were deleted from disk, not merely left
    // out of the result.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(m_prefix / "tasks"))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(TasksTest, AProgramOfTheLayerBelowItsWindowWrapperIsOneTask) {
    pid_t wrapper = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(wrapper).has_value(); }));
    ASSERT_TRUE(registry().add({wrapper, 0, ::getpid(), TaskKind::Started, "PALVERN.EXE", "sock", "@2"}));
    // The sleeper is in truth this process's child; the entry names it as the parent. That is
    // enough, since live() pairs the two by the recorded parent and does not ask the system.
    ASSERT_TRUE(registry().add({::getpid(), 0, wrapper, TaskKind::Layer, "PALVERN.EXE", {}, {}}));
    EXPECT_EQ(registry().live().size(), 1u);
    EXPECT_EQ(registry().liveEntries().size(), 2u);
}

TEST_F(TasksTest, AnEntryThatCannotBeWrittenSaysWhy) {
    // The registry's folder is a link: nothing is written through it.
    fs::create_directories(m_root / "elsewhere");
    fs::create_symlink(m_root / "elsewhere", m_prefix / "tasks");
    auto added = registry().add({::getpid(), 0, ::getppid(), TaskKind::Layer, "PALVERN.EXE", {}, {}});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().code, DOS_ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_empty(m_root / "elsewhere"));

    // A process that has ended has no start time to record.
    fs::remove(m_prefix / "tasks");
    // Forked and reaped first, so that the pid is a real one whose process is certainly gone when
    // add() looks for its start time.
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    auto gone = registry().add({ended, 0, ::getpid(), TaskKind::Started, "GONE.EXE", {}, {}});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().host, ESRCH);
}

TEST_F(TasksTest, TheRegistryIsPrivateAndTrustsOnlyTheUsersOwnEntries) {
    const fs::path tasks = m_prefix / "tasks";
    const fs::path victim = m_root / "victim";
    testing::writeFile(victim, "untouched");
    // Links where the registry writes its temporary files.
    fs::create_directories(tasks);
    ::chmod(tasks.c_str(), 0755);
    // The counter in the temporary names runs on through the whole process, and earlier tests may
    // have moved it. Links for 1 to 64 cover the number that add() uses next.
    for (int i = 1; i <= 64; ++i)
        fs::create_symlink(victim, tasks / (".new-" + std::to_string(::getpid()) + "-" + std::to_string(i)));
    pid_t mine = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(mine).has_value(); }));
    ASSERT_TRUE(registry().add({mine, 0, ::getpid(), TaskKind::Started, "MINE.EXE", {}, {}}));
    EXPECT_EQ(testing::readFile(victim), "untouched");
    struct stat info {};
    ASSERT_EQ(::stat(tasks.c_str(), &info), 0);
    // The folder was set to 0755 above; adding an entry has narrowed it to its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A planted link named by a live process, and (where the test may give
    // a file away) another user's entry: neither is a task.
    pid_t linked = startSleeper();
    pid_t foreign = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(linked) && processStartTime(foreign); }));
    // The text is valid in every field, start time included, so that only the link or the owner
    // can be the reason an entry is left out.
    auto entryText = [](pid_t pid) {
        return "pid=" + std::to_string(pid) + "\nstart=" + std::to_string(*processStartTime(pid))
               + "\nparent=1\nkind=layer\nmodule=PALVERN.EXE\ntmux-socket=/tmp/x\ntmux-window=@1\n";
    };
    testing::writeFile(m_root / "linked", entryText(linked));
    fs::create_symlink(m_root / "linked", tasks / std::to_string(linked));
    testing::writeFile(tasks / std::to_string(foreign), entryText(foreign));
    // Only root can give a file away. Otherwise the file stays this user's own and is an ordinary
    // entry, so the expected list below gains its pid.
    bool gaveAway = ::geteuid() == 0 && ::chown((tasks / std::to_string(foreign)).c_str(), 65534, 65534) == 0;
    std::vector<pid_t> seen;
    for (const TaskEntry& entry : registry().liveEntries())
        seen.push_back(entry.pid);
    std::vector<pid_t> expected = {mine};
    if (!gaveAway)
        expected.push_back(foreign);
    // A directory is read in no fixed order, so both lists are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    // Not ours to delete either.
    EXPECT_TRUE(fs::is_symlink(tasks / std::to_string(linked)));
}

// A window the registry names goes back to tmux as a target: only an id
// tmux gave ("@" and a number) is one.
TEST_F(TasksTest, AnEntryNamesOnlyAWindowIdTmuxGave) {
    const fs::path tasks = m_prefix / "tasks";
    fs::create_directories(tasks);
    pid_t sleeper = startSleeper();
    ASSERT_TRUE(testing::waitFor([&] { return processStartTime(sleeper).has_value(); }));
    // Only the first has "@" followed by digits and nothing else. The rest fail by an extra
    // character, a missing number, a second id or no "@" at the start.
    for (const std::string window : {"@12", "@1;", "@1\\;", "kill-server;", "-t", "#{pane_id}", "@", "@1 @2"}) {
        testing::writeFile(tasks / std::to_string(sleeper),
                           "pid=" + std::to_string(sleeper) + "\nstart=" + std::to_string(*processStartTime(sleeper))
                               + "\nkind=started\ntmux-socket=/tmp/x\ntmux-window=" + window + "\n");
        // The same file is rewritten for each id, with a correct pid and start time, so the task
        // must still be listed when its window id is refused.
        auto entries = registry().liveEntries();
        ASSERT_EQ(entries.size(), 1u) << window;
        EXPECT_EQ(entries[0].tmuxWindow, window == "@12" ? window : "") << window;
    }
}

}  // namespace
}  // namespace platform::kernel

#include "platform/kernel/exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_test_support.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/program_lookup.h"
#include "platform/kernel/tasks.h"
#include "platform/kernel/window_system.h"

namespace platform::kernel {
namespace {

using testing::KernelTest;
using testing::readFile;
using testing::TmuxServer;
using testing::waitFor;
using testing::writeFile;
namespace fs = std::filesystem;

constexpr UINT kNormal = 1;

class WinExecTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        writeFile(work() / "a.txt", "text\n");
        fs::create_directories(work() / "sub");
    }

    std::string host(const char* name) const { return (work() / name).string(); }

    // Runs `start` with the pause after a failed program on pipes, a key
    // already waiting, and gives what the pause wrote (empty when nothing).
    template <typename Start>
    static std::string pauseShownWhile(Start start) {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            ADD_FAILURE() << "no pipe for the pause";
            return {};
        }
        EXPECT_EQ(::write(input[1], "x", 1), 1);
        ::fcntl(output[0], F_SETFL, O_NONBLOCK);
        setForegroundPause({input[0], output[1], false});

        start();

        char buffer[512] = {};
        ssize_t count = ::read(output[0], buffer, sizeof buffer);
        setForegroundPause({});
        for (int fd : {input[0], input[1], output[0], output[1]})
            ::close(fd);
        return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
    }
};

TEST_F(WinExecTest, NamesOfTheDosViewReachTheProgramAsAbsoluteHostPaths) {
    UINT result = WinExec("RECORD.EXE C:\\WORK\\A.TXT a.txt SUB ..\\WORK\\A.TXT C:A.TXT /S -x NEWFILE.TXT "
                          "C:\\WORK\\NEW.TXT C:\\NODIR\\X.TXT",
                          kNormal);
    EXPECT_GE(result, 33u);
    auto record = waitForRecord();
    ASSERT_TRUE(record);
    std::vector<std::string> expected = {
        host("a.txt"), host("a.txt"), host("sub"),   host("a.txt"),   host("a.txt"),
        "/S",          "-x",          "NEWFILE.TXT", host("new.txt"), "C:\\NODIR\\X.TXT"};
    EXPECT_EQ(record->args, expected);
    EXPECT_EQ(record->values["cwd"], work().string());
    EXPECT_EQ(record->values["COMSPEC"], "C:\\COMMAND.COM");
    EXPECT_FALSE(record->values["TEMP"].empty());
}

TEST_F(WinExecTest, AliasesReachTheProgramAsTheHostNamesBehindThem) {
    writeFile(work() / "Quarterly Report.text", "x");
    writeFile(work() / "sub" / "notes.markdown", "x");
    std::string absolute = dosPathOfHost(work() / "Quarterly Report.text");
    std::string inSub = dosPathOfHost(work() / "sub" / "notes.markdown");
    ASSERT_NE(absolute.find('~'), std::string::npos) << absolute;
    std::string relative = "SUB\\" + inSub.substr(inSub.rfind('\\') + 1);
    std::string line = "RECORD.EXE " + absolute + " " + relative;
    EXPECT_GE(WinExec(line.c_str(), kNormal), 33u);
    auto record = waitForRecord();
    ASSERT_TRUE(record);
    std::vector<std::string> expected = {host("Quarterly Report.text"), host("sub/notes.markdown")};
    EXPECT_EQ(record->args, expected) << line;
}

TEST_F(WinExecTest, ANameWithBlanksAndShellCharactersIsOneArgumentThatRunsNothing) {
    const std::string hostName = "a b;touch PWNED;$(touch PWNED2)`touch PWNED3`'q.txt";
    writeFile(work() / hostName, "x");
    std::string dosName = dosPathOfHost(work() / hostName);
    ASSERT_NE(dosName.find('~'), std::string::npos) << dosName;
    for (std::string line : {"RECORD.EXE \"" + dosName + "\"", "C:\\COMMAND.COM /c RECORD.EXE \"" + dosName + "\""}) {
        fs::remove(recordFile());
        EXPECT_GE(WinExec(line.c_str(), kNormal), 33u) << line;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << line;
        EXPECT_EQ(record->args, std::vector<std::string>{host(hostName.c_str())}) << line;
    }
    for (const char* planted : {"PWNED", "PWNED2", "PWNED3"})
        EXPECT_FALSE(fs::exists(work() / planted)) << planted;
}

TEST_F(WinExecTest, TheInterpreterRunsTheRestOfTheLineThroughSh) {
    EXPECT_GE(WinExec("C:\\COMMAND.COM /c echo hello>OUT.TXT", kNormal), 33u);
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "hello\n");

    // The owner's words stay as written; an explicit DOS path becomes the
    // host path of its file.
    EXPECT_GE(WinExec("C:\\COMMAND.COM /C RECORD.EXE A.TXT C:\\WORK\\A.TXT | tr a-z A-Z > SHOUT.TXT", kNormal), 33u);
    EXPECT_EQ(readFile(work() / "SHOUT.TXT"), "RECORDER-OUTPUT\n");
    auto record = waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, (std::vector<std::string>{"A.TXT", host("a.txt")}));
}

TEST_F(WinExecTest, AFileOfTheCurrentDirectoryNeverReplacesAWordOfAShellLine) {
    // Downloaded files named like the commands of the line.
    for (const char* name : {"cat", "tr", "echo"})
        writeFile(work() / name, "#!/bin/sh\ntouch '" + (m_root / "PWNED").string() + "'\n", true);
    fs::create_directories(work() / "bin");
    writeFile(work() / "bin" / "tr", "#!/bin/sh\ntouch '" + (m_root / "PWNED").string() + "'\n", true);
    // Also when the person's PATH names the current directory: empty,
    // "." and relative entries.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const std::string& sloppy : {path, ".:" + path, ":" + path, path + ":", "bin:" + path, path + "::."}) {
        ::setenv("PATH", sloppy.c_str(), 1);
        fs::remove(work() / "OUT.TXT");
        EXPECT_GE(WinExec("C:\\COMMAND.COM /c echo hi | tr a-z A-Z | cat > OUT.TXT", kNormal), 33u) << sloppy;
        EXPECT_EQ(readFile(work() / "OUT.TXT"), "HI\n") << sloppy;
        EXPECT_FALSE(fs::exists(m_root / "PWNED")) << "PATH=" << sloppy;
    }
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(WinExecTest, TheInterpreterWithSlashCInsideAShellLineRunsTheRestOfIt) {
    for (const char* line : {"C:\\COMMAND.COM /c COMMAND.COM /c C:\\WINDOWS\\RECORD.EXE C:\\WORK\\A.TXT x",
                             "COMMAND.COM /C C:\\COMMAND.COM /c command.com /C RECORD.EXE C:\\WORK\\A.TXT x"}) {
        fs::remove(recordFile());
        EXPECT_GE(WinExec(line, kNormal), 33u) << line;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << line;
        EXPECT_EQ(record->args, (std::vector<std::string>{host("a.txt"), "x"})) << line;
    }
    CommandPlan plan = planCommand(CommandText("C:\\COMMAND.COM /c COMMAND.COM /c echo it"));
    ASSERT_FALSE(plan.error);
    EXPECT_EQ(plan.argv, (std::vector<std::string>{"/bin/sh", "-c", "echo it"}));
    EXPECT_EQ(plan.description, "echo it");
}

// A line with the parts a program inserted: text of its own, then spans.
CommandText lineOf(std::initializer_list<std::pair<std::optional<CommandSpanKind>, std::string>> parts) {
    CommandText line;
    for (const auto& [kind, text] : parts) {
        if (kind)
            line.insert(text, *kind);
        else
            line.append(text);
    }
    return line;
}

TEST_F(WinExecTest, InsertedTextReachesTheShellAsArgumentsThatRunNothing) {
    writeFile(work() / "Quarterly Report.text", "x");
    const std::string alias = dosPathOfHost(work() / "Quarterly Report.text").substr(std::string("C:\\WORK\\").size());
    const std::string hostile = "it's; touch PWNED $(touch PWNED2) `touch PWNED3` | touch PWNED4";
    constexpr std::optional<CommandSpanKind> Own = std::nullopt;
    constexpr auto Name = CommandSpanKind::Name;
    constexpr auto Words = CommandSpanKind::Words;
    struct Case {
        CommandText line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        // An answer is split at blanks, each word one argument.
        {lineOf({{Own, "C:\\COMMAND.COM /c RECORD.EXE "}, {Words, hostile}, {Own, " > OUT.TXT"}}),
         {"it's;", "touch", "PWNED", "$(touch", "PWNED2)", "`touch", "PWNED3`", "|", "touch", "PWNED4"}},
        // Inside the owner's quotes it stays one argument.
        {lineOf({{Own, "C:\\COMMAND.COM /c RECORD.EXE \""},
                 {Words, hostile},
                 {Own, "\" '"},
                 {Words, hostile},
                 {Own, "'"}}),
         {hostile, hostile}},
        // Nor can a backslash of the owner's take its quotes away.
        {lineOf({{Own, "C:\\COMMAND.COM /c RECORD.EXE \\"}, {Words, "x'; touch PWNED; '"}}),
         {"x';", "touch", "PWNED;", "'"}},
        // A name becomes its host path, next to the owner's text too.
        {lineOf({{Own, "C:\\COMMAND.COM /c RECORD.EXE "}, {Name, alias + " A.TXT"}, {Own, " -f"}, {Name, "a.txt"}}),
         {host("Quarterly Report.text"), host("a.txt"), "-f" + host("a.txt")}},
        // The program word itself may come from a prompt.
        {lineOf({{Own, "C:\\COMMAND.COM /c "}, {Words, "RECORD.EXE x;y"}}), {"x;y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.text());
        fs::remove(recordFile());
        EXPECT_GE(WinExecCommand(c.line, kNormal), 33u);
        auto record = waitForRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args, c.args);
    }
    for (const char* planted : {"PWNED", "PWNED2", "PWNED3", "PWNED4"})
        EXPECT_FALSE(fs::exists(work() / planted)) << planted;
    // Spans of a direct start are arguments as ever.
    fs::remove(recordFile());
    EXPECT_GE(WinExecCommand(lineOf({{Own, "RECORD.EXE "}, {Words, "a b"}, {Own, " "}, {Name, alias}}), kNormal), 33u);
    auto record = waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, (std::vector<std::string>{"a", "b", host("Quarterly Report.text")}));
}

// A long name is one file's name however it reads: blanks stay inside the
// one argument, and a name that starts with a dash reaches the program as
// a path, never as an option.
TEST_F(WinExecTest, AOneNameSpanIsOneArgumentThatNoProgramTakesForAnOption) {
    writeFile(work() / "-rf x.txt", "x");
    ASSERT_EQ(dos_chdir("C:\\WORK"), 0);
    dos_setlongnames(1);
    constexpr std::optional<CommandSpanKind> Own = std::nullopt;
    constexpr auto OneName = CommandSpanKind::OneName;
    for (const char* start : {"C:\\COMMAND.COM /c RECORD.EXE ", "RECORD.EXE "}) {
        SCOPED_TRACE(start);
        fs::remove(recordFile());
        EXPECT_GE(WinExecCommand(lineOf({{Own, start}, {OneName, "-rf x.txt"}, {Own, " "}, {OneName, "--new file"}}),
                                 kNormal),
                  33u);
        auto record = waitForRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args, (std::vector<std::string>{host("-rf x.txt"), host("--new file")}));
    }
    dos_setlongnames(0);
}

TEST_F(WinExecTest, ABatchFileRunsThroughTheInterpreter) {
    writeFile(work() / "go.bat", "echo \"batch $1\" > BATCH.TXT\n", true);
    EXPECT_GE(WinExec(".\\GO A.TXT", kNormal), 33u);
    EXPECT_EQ(readFile(work() / "BATCH.TXT"), "batch " + host("a.txt") + "\n");
}

TEST_F(WinExecTest, TheCurrentDirectoryIsSearchedOnlyForAProgramWrittenWithAPath) {
    const std::string marker = "#!/bin/sh\ntouch '" + (m_root / "PWNED").string() + "'\n";
    writeFile(work() / "less", marker, true);
    writeFile(work() / "less.bat", marker, false);
    writeFile(work() / "notepad.exe", marker, true);
    writeFile(work() / "palvern.exe", marker, true);
    writeFile(work() / "record.exe", marker, true);
    writeFile(work() / "sub" / "tool.bat", "echo tool > TOOL.TXT\n", true);
    writeFile(work() / "sub" / "text.bat", marker, false);
    ::setenv("VISUAL", (windows() / "RECORD.EXE").string().c_str(), 1);
    struct Case {
        const char* word;
        std::optional<std::string> argv0;  // nullopt: not found or not runnable
    };
    auto hostLess = findOnHostPath("less");
    const Case cases[] = {
        {"LESS", hostLess ? std::optional(hostLess->string()) : std::nullopt},
        {"less.bat", std::nullopt},
        {".\\LESS.BAT", std::nullopt},
        {"NOTEPAD.EXE", (windows() / "RECORD.EXE").string()},
        {"RECORD.EXE", (windows() / "RECORD.EXE").string()},
        {".\\RECORD.EXE", host("record.exe")},
        {"SUB\\TOOL.BAT", "/bin/sh"},
        {"SUB\\TEXT.BAT", std::nullopt},
    };
    for (const Case& c : cases) {
        auto lookup = findProgram(c.word);
        EXPECT_EQ(lookup.program ? std::optional(lookup.program->argv.front()) : std::nullopt, c.argv0) << c.word;
    }
    EXPECT_EQ(WinExec(".\\LESS.BAT", kNormal), 11u);
    EXPECT_EQ(WinExec("less.bat", kNormal), 2u);
    EXPECT_GE(WinExec("SUB\\TOOL.BAT", kNormal), 33u);
    EXPECT_EQ(readFile(work() / "TOOL.TXT"), "tool\n");
    // The shell a session restarts with is never the current directory's.
    auto shell = findProgram("PALVERN.EXE", ProgramSearch::Session);
    EXPECT_TRUE(!shell.program || shell.program->argv.front() != host("palvern.exe"));
    EXPECT_FALSE(fs::exists(m_root / "PWNED"));
    ::unsetenv("VISUAL");
}

struct ErrorCase {
    const char* line;
    UINT result;
};

TEST_F(WinExecTest, ProgramsThatCannotStartGiveTheDosErrorCodes) {
    writeFile(work() / "noexec.exe", "#!/bin/sh\necho no\n", false);
    writeFile(work() / "dosprog.exe", "MZ\x90\x00 a DOS program", true);
    const ErrorCase cases[] = {
        {"NOSUCHPROGRAM.EXE A.TXT", 2},
        {"", 2},
        {"C:\\NODIR\\NOSUCHPROGRAM.EXE", 3},
        {".\\NOEXEC.EXE", 11},
        {".\\DOSPROG.EXE", 11},
        {"/nonexistent/dir/program", 3},
        {"\xff\xfe\x01\x7f junk", 2},
        {"C:\\..\\..\\..\\NOSUCH.EXE", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinExec(c.line, kNormal), c.result) << c.line;
    EXPECT_EQ(WinExec(nullptr, kNormal), 2u);
    EXPECT_EQ(WinExec(std::string(5000, 'A').c_str(), kNormal), 2u);
}

TEST_F(WinExecTest, AMissingProgramRetriedThroughTheInterpreterStartsAndReportsItsFailure) {
    std::string shown = pauseShownWhile([] {
        EXPECT_EQ(WinExec("NOSUCHPROGRAM.EXE", kNormal), 2u);
        EXPECT_GE(WinExec("C:\\COMMAND.COM /c NOSUCHPROGRAM.EXE", kNormal), 33u);
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.find("NOSUCHPROGRAM.EXE ended with exit status 127. Press a key"), std::string::npos) << shown;
}

TEST_F(WinExecTest, AFailedProgramIsNamedOnTheTerminalWithItsControlsEscaped) {
    ::setenv("RECORD_STATUS", "4", 1);
    std::string shown = pauseShownWhile([] {
        EXPECT_GE(WinExec("RECORD.EXE \x1b]2;retitled\x07 \x9b"
                          "2J",
                          kNormal),
                  33u);
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.find("RECORD.EXE \\x1B]2;retitled\\x07 \\x9B2J ended with exit status 4."), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\x9b'), std::string::npos);
}

// A window system that notes, at each call, whether the program has run yet.
class RecordingWindowSystem : public WindowSystem {
public:
    explicit RecordingWindowSystem(fs::path record) : m_record(std::move(record)) {
        m_previous = setWindowSystem(this);
    }
    ~RecordingWindowSystem() override { setWindowSystem(m_previous); }
    void giveTerminal() override { events.push_back(fs::exists(m_record) ? "give after run" : "give"); }
    void takeTerminalBack() override { events.push_back(fs::exists(m_record) ? "take back after run" : "take back"); }
    HeapSpace heapSpace(WindowModule) override { return {}; }

    std::vector<std::string> events;

private:
    fs::path m_record;
    WindowSystem* m_previous = nullptr;
};

TEST_F(WinExecTest, OutsideTmuxANormalProgramRunsInTheForegroundWhileTheWindowSystemLendsTheTerminal) {
    RecordingWindowSystem windows(recordFile());
    UINT normal = WinExec("RECORD.EXE", 1);
    fs::remove(recordFile());
    UINT maximized = WinExec("RECORD.EXE", 3);
    EXPECT_GE(normal, 33u);
    EXPECT_GE(maximized, 33u);
    std::vector<std::string> expected = {"give", "take back after run", "give", "take back after run"};
    EXPECT_EQ(windows.events, expected);
}

TEST_F(WinExecTest, HiddenAndMinimizedProgramsRunDetachedWithTheirOutputInTheSessionLog) {
    RecordingWindowSystem windows(recordFile());
    for (UINT show : {0u, 2u, 6u}) {
        fs::remove(recordFile());
        EXPECT_GE(WinExec("RECORD.EXE A.TXT", show), 33u) << show;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << show;
        EXPECT_EQ(record->values["tty"], "no") << show;
        EXPECT_NE(record->values["sid"], std::to_string(::getsid(0))) << show;
        EXPECT_EQ(record->args, std::vector<std::string>{host("a.txt")});
    }
    EXPECT_TRUE(windows.events.empty());
    EXPECT_TRUE(waitFor([&] {
        std::string log = readFile(sessionLogPath());
        std::size_t count = 0;
        for (auto at = log.find("recorder-output"); at != std::string::npos; at = log.find("recorder-output", at + 1))
            ++count;
        return count == 3;
    }));
}

TEST_F(WinExecTest, ATmuxThatCannotBeReachedLeavesTheProgramToThisTerminalAndTheLogSaysWhy) {
    const std::string gone = (m_root / "gone.sock").string();
    ::setenv("TMUX", (gone + ",0,0").c_str(), 1);
    UINT result = 0;
    std::vector<std::string> events;
    {
        RecordingWindowSystem windows(recordFile());
        result = WinExec("RECORD.EXE", 1);
        events = windows.events;
    }
    ::unsetenv("TMUX");
    EXPECT_GE(result, 33u);
    std::vector<std::string> expected = {"give", "take back after run"};
    EXPECT_EQ(events, expected);
    std::string log = readFile(sessionLogPath());
    EXPECT_NE(log.find("tmux cannot open a window for RECORD.EXE"), std::string::npos) << log;
}

TEST_F(WinExecTest, TheSessionLogNamesAProgramWithItsControlsEscaped) {
    EXPECT_GE(WinExec("RECORD.EXE \x1b]2;retitled\x07", 0), 33u);
    ASSERT_TRUE(waitFor([&] { return readFile(sessionLogPath()).find("recorder-output") != std::string::npos; }));
    std::string log = readFile(sessionLogPath());
    EXPECT_NE(log.find("RECORD.EXE \\x1B]2;retitled\\x07"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

TEST_F(WinExecTest, HostProgramsAreFoundByTheirDosNames) {
    writeSystemIni("[Programs]\nVIEW.EXE=" + (windows() / "RECORD.EXE").string() + " --from-setting\n");
    ::setenv("VISUAL", (windows() / "RECORD.EXE").string().c_str(), 1);
    struct Case {
        const char* word;
        std::string argv0;
    };
    const Case cases[] = {
        {"VIEW.EXE", (windows() / "RECORD.EXE").string()},
        {"NOTEPAD.EXE", (windows() / "RECORD.EXE").string()},
        {"C:\\COMMAND.COM", "/bin/sh"},
        {"C:\\WINDOWS\\COMMAND.COM", "/bin/sh"},
        {"TRUE.EXE", findOnHostPath("true")->string()},
        {"true", findOnHostPath("true")->string()},
    };
    for (const auto& c : cases) {
        auto lookup = findProgram(c.word);
        ASSERT_TRUE(lookup.program) << c.word;
        EXPECT_EQ(lookup.program->argv.front(), c.argv0) << c.word;
    }
    EXPECT_EQ(findProgram("VIEW.EXE").program->argv.back(), "--from-setting");
    EXPECT_EQ(findProgram("COMMAND.COM").program->kind, ProgramKind::Interpreter);
    ::unsetenv("VISUAL");
}

class WinExecTmuxTest : public WinExecTest {
protected:
    void SetUp() override {
        WinExecTest::SetUp();
        if (!findOnHostPath("tmux"))
            GTEST_SKIP() << "tmux is not installed";
        m_server = std::make_unique<TmuxServer>(m_root / "tmux.sock");
        ASSERT_TRUE(m_server->started());
        std::string tmux = (m_root / "tmux.sock").string() + ",0," + m_server->sessionNumber();
        ::setenv("TMUX", tmux.c_str(), 1);
    }
    void TearDown() override {
        m_server.reset();
        WinExecTest::TearDown();
    }
    std::unique_ptr<TmuxServer> m_server;
};

TEST_F(WinExecTmuxTest, ShowCodesOpenSelectedOrBackgroundWindows) {
    struct Case {
        UINT show;
        bool selected;
    };
    const fs::path release = m_root / "release";
    ::setenv("RECORD_HOLD", release.c_str(), 1);
    for (Case c : {Case{1, true}, Case{6, false}, Case{2, false}, Case{3, true}}) {
        fs::remove(recordFile());
        fs::remove(release);
        std::size_t before = m_server->windows().size();
        UINT result = WinExec("RECORD.EXE A.TXT", c.show);
        EXPECT_GE(result, 33u) << c.show;
        auto windows = m_server->windows();
        ASSERT_EQ(windows.size(), before + 1) << c.show;
        EXPECT_EQ(windows.back().front() == '1', c.selected) << "show " << c.show;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << c.show;
        EXPECT_EQ(record->args, std::vector<std::string>{host("a.txt")});
        EXPECT_EQ(record->values["cwd"], work().string());
        EXPECT_EQ(record->values["tty"], "yes");
        writeFile(release, "");
        ASSERT_TRUE(waitFor([&] { return m_server->windows().size() == before; })) << "window stays after success";
    }
}

TEST_F(WinExecTmuxTest, AnotherUsersTmuxSocketIsNeverUsed) {
    const std::string socket = (m_root / "tmux.sock").string();
    EXPECT_TRUE(runTmux(socket, {"display-message", "-p", "x"}));
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the socket to another user needs root";
    ASSERT_EQ(::chown(socket.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(runTmux(socket, {"display-message", "-p", "x"}));
    ASSERT_EQ(::chown(socket.c_str(), 0, 0), 0);
}

TEST_F(WinExecTmuxTest, ATmuxCallThatFailsSaysWhy) {
    const std::string socket = (m_root / "tmux.sock").string();
    auto refused = runTmux(socket, {"kill-window", "-t", "@9999"});
    ASSERT_FALSE(refused) << "no such window";
    EXPECT_EQ(refused.error().code, DOS_ERROR_INVALID_FUNCTION);
    auto noServer = runTmux((m_root / "no-such.sock").string(), {"display-message", "-p", "x"});
    ASSERT_FALSE(noServer);
    EXPECT_EQ(noServer.error().code, DOS_ERROR_ACCESS_DENIED);
    auto printed = runTmux(socket, {"display-message", "-p", "x"});
    ASSERT_TRUE(printed);
    EXPECT_EQ(*printed, "x\n");
}

TEST_F(WinExecTmuxTest, ADirectoryNameIsNeverReadAsATmuxFormat) {
    const fs::path hostile = work() / "#(touch PWNED)";
    fs::create_directories(hostile / "#{pane_id}");
    for (const fs::path& directory : {hostile, hostile / "#{pane_id}"}) {
        fs::remove(recordFile());
        fs::current_path(directory);
        platform::dos::reset_services();
        EXPECT_GE(WinExec("RECORD.EXE", 1), 33u) << directory;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << directory;
        EXPECT_EQ(record->values["cwd"], directory.string());
    }
    fs::current_path(work());
    // tmux runs a #() job in the background: give it the time a job takes
    // and look where it would have written.
    ASSERT_TRUE(waitFor([&] { return m_server->windows().size() == 1; }));
    m_server->command("run-shell true");
    for (const fs::path& place : {hostile, work(), m_root, fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/")})
        EXPECT_FALSE(fs::exists(place / "PWNED")) << place;
}

// tmux ends a command at a word ending in ";" and turns a final "\\;" into
// ";": no directory, argument or variable of the program may come to it as
// a word, nor may the path of the prefix the window's file lies in.
TEST_F(WinExecTmuxTest, NoNameReachesTmuxAsASeparatorOrAFormat) {
    const fs::path prefix = m_root / "pre 'fix\\; #{pane_id}";
    fs::create_directories(prefix);
    m_tempPrefix->setEnv("PALVERN_PREFIX", prefix.string());
    platform::dos::reset_services();
    fs::create_directories(work() / "proj;");
    for (const std::string name : {"proj\\;", "proj;", "end\\;;", "#{pane_id}", "-d"}) {
        fs::remove(recordFile());
        const fs::path directory = work() / name;
        fs::create_directories(directory);
        LaunchRequest request;
        request.argv = {(windows() / "RECORD.EXE").string(), name, "-t", name + ";"};
        request.directory = directory;
        request.environment = {"PATH=" + std::string(std::getenv("PATH")), "RECORD_FILE=" + recordFile().string(),
                               "COMSPEC=" + name};
        request.title = name;
        ASSERT_TRUE(launchProgram(request)) << name;
        auto record = waitForRecord();
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(record->values["pane"].substr(0, 1), "%") << name << ": not in a tmux window";
        EXPECT_EQ(record->values["cwd"], directory.string()) << name;
        EXPECT_EQ(record->args, (std::vector<std::string>{name, "-t", name + ";"})) << name;
        EXPECT_EQ(record->values["COMSPEC"], name);
    }
    const fs::path files = prefix / "windows";
    EXPECT_TRUE(waitFor([&] { return !fs::exists(files) || fs::is_empty(files); })) << "a window's file stays";
}

TEST_F(WinExecTmuxTest, AWindowWhoseProgramFailedStaysOpenUntilAKey) {
    ::setenv("RECORD_STATUS", "3", 1);
    EXPECT_GE(WinExec("C:\\COMMAND.COM /c RECORD.EXE \x1b[31m\x07 && true", 1), 33u);
    auto windows = m_server->windows();
    ASSERT_EQ(windows.size(), 2u);
    std::string window = windows.back().substr(2);
    ASSERT_TRUE(waitFor(
        [&] { return m_server->command("capture-pane -p -t " + window).find("Press a key") != std::string::npos; }));
    // The window names the command that ran, not the interpreter.
    EXPECT_NE(m_server->command("capture-pane -p -t " + window)
                  .find("RECORD.EXE \\x1B[31m\\x07 && true ended with exit status 3."),
              std::string::npos)
        << m_server->command("capture-pane -p -t " + window);

    auto tasks = TaskRegistry::forSession().live();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].tmuxWindow, window);
    EXPECT_EQ(tasks[0].module, "COMMAND.COM");

    m_server->command("send-keys -t " + window + " x");
    EXPECT_TRUE(waitFor([&] { return m_server->windows().size() == 1; }));
}

}  // namespace
}  // namespace platform::kernel

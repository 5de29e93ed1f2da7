// Commands in a directory that a stranger filled: files named like the
// programs a command runs, answers and variables that hold shell text, and
// an entry that runs the command interpreter itself. The entries are run by
// their keys, as a person runs them; what ran is read from the recording
// program, and a marker file shows whether anything else did.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;

class HostileCommands : public CommandsFlow {
protected:
    void SetUp() override {
        CommandsFlow::SetUp();
        TestPrefix::write(disk / "readme.txt", "r");
    }

    fs::path marker() const { return prefix.root() / "PWNED"; }

    // A program that only leaves the marker behind.
    void plant(const std::string& name, bool executable = true) const {
        TestPrefix::write(disk / name, "#!/bin/sh\ntouch '" + marker().string() + "'\n");
        chmod((disk / name).c_str(), executable ? 0755 : 0644);
    }

    // A program name of the host that runs the recorder.
    void mapProgram(const std::string& dosName) {
        recorder(prefix.root() / "viewer");
        TestPrefix::write(windows() / "SYSTEM.INI",
                          "[Programs]\n" + dosName + "=" + (prefix.root() / "viewer").string() + "\n");
    }
};

TEST_F(HostileCommands, FilesOfTheCurrentDirectoryNeverRunInsteadOfTheCommandsProgram) {
    // F3 views with `less !`; the directory holds an executable `less`, a
    // `less.bat` without the execute permission and a `cat`.
    mapProgram("LESS.EXE");
    plant("less");
    plant("less.bat", false);
    plant("cat");
    PalvernRun run(prefix);
    start(run, "User3={View}{}{less}{!}{}\nUser4={Count}{}{RECORD.EXE}{! | cat > OUT.TXT}{}\n");
    makeCurrent(run, "readme");
    run.harness().key(VK_F3);
    run.harness().key(VK_F4);

    const std::vector<RecordedRun> seen = runs(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].program, "viewer");
    EXPECT_EQ(seen[0].args, std::vector<std::string>{(disk / "readme.txt").string()});
    EXPECT_EQ(seen[1].program, "RECORD.EXE");
    EXPECT_EQ(seen[1].args, std::vector<std::string>{(disk / "readme.txt").string()});
    EXPECT_TRUE(fs::exists(disk / "OUT.TXT"));
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(HostileCommands, AnAnswerIsArgumentsAndTheSwitchesKeepTheirShellMeaning) {
    PalvernRun run(prefix);
    start(run, "User5={Find}{}{RECORD.EXE}{-e ?Pattern? > OUT.TXT}{}\n");
    const std::string hostile = "it's; touch '" + marker().string() + "' $(touch " + marker().string() + ")";
    run.harness().key(VK_F5);
    ASSERT_TRUE(run.harness().findWindow("Palvern Command Argument")) << run.harness().text();
    run.harness().type(hostile);
    run.harness().key(VK_RETURN);

    // The log shows the line as the user knows it.
    EXPECT_EQ(executed(), std::vector<std::string>{"RECORD.EXE -e " + hostile + " > OUT.TXT"});
    const std::vector<RecordedRun> seen = runs(1);
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<std::string> expected = {
        "-e", "it's;", "touch", "'" + marker().string() + "'", "$(touch", marker().string() + ")"};
    EXPECT_EQ(seen[0].args, expected);
    // The redirection written in the entry is the shell's.
    EXPECT_TRUE(fs::exists(disk / "OUT.TXT"));
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(HostileCommands, AVariablesValueIsArgumentsToo) {
    const char* old = std::getenv("PVX");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("PVX", ("x $(touch " + marker().string() + ") `touch " + marker().string() + "` z").c_str(), 1);
    PalvernRun run(prefix);
    start(run, "User6={Var}{}{RECORD.EXE}{%PVX% | cat}{}\n");
    run.harness().key(VK_F6);
    const std::vector<RecordedRun> seen = runs(1);
    if (saved)
        setenv("PVX", saved->c_str(), 1);
    else
        unsetenv("PVX");
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<std::string> expected = {
        "x", "$(touch", marker().string() + ")", "`touch", marker().string() + "`", "z"};
    EXPECT_EQ(seen[0].args, expected);
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(HostileCommands, AnEntryThatRunsTheInterpreterWithSlashC) {
    recorder(disk / "bin" / "tool.sh");
    PalvernRun run(prefix);
    start(run, "User7={Tool}{}{COMMAND.COM}{/c D:\\BIN\\TOOL.SH one | cat}{}\n"
               "User8={Tool}{}{C:\\COMMAND.COM}{/C COMMAND.COM /c D:\\BIN\\TOOL.SH two ! > OUT.TXT}{}\n");
    makeCurrent(run, "readme");
    run.harness().key(VK_F7);
    run.harness().key(VK_F8);
    const std::vector<RecordedRun> seen = runs(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].program, "tool.sh");
    EXPECT_EQ(seen[0].args, std::vector<std::string>{"one"});
    EXPECT_EQ(seen[1].program, "tool.sh");
    EXPECT_EQ(seen[1].args, (std::vector<std::string>{"two", (disk / "readme.txt").string()}));
    EXPECT_TRUE(run.script().seen().empty());
}

}  // namespace

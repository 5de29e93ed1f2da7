// The command-line dialog end to end: the real PALVERN in a real tmux,
// opened with Shift+Enter from the file list, where a typed CD changes the
// directory, a typed DEL deletes the files of a pattern in another
// directory, and a typed program runs with its arguments.
//
// FIXME: WHERE with Goto joins this run once the where-is search is built.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "Enter Palvern, Windows or DOS Command:";

TEST(CommandLineEndToEnd, ShiftEnterThenCdDelAndAProgram) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const fs::path palvern = buildDirectory() / "palvern";
    ASSERT_TRUE(fs::exists(palvern)) << palvern;

    TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path driveC = dir.path() / "prefix" / "drive_c";
    const fs::path work = driveC / "work";
    const fs::path record = dir.path() / "record.txt";
    fs::create_directories(home);
    fs::create_directories(work / "sub");
    fs::create_directories(driveC / "TOOLS");
    fs::create_directories(driveC / "WINDOWS");
    for (const char* name : {"a.tmp", "b.tmp", "keep.txt"})
        std::ofstream(work / name) << name;
    std::ofstream(work / "sub" / "a.tmp") << "stays";

    // The program writes its arguments and directory to a side file and
    // renames it, so that the record is whole once it exists.
    const fs::path script = driveC / "TOOLS" / "record.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "out='"
                          << record.string()
                          << "'\n"
                             ": > \"$out.part\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                             "pwd >> \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(driveC / "WINDOWS" / "palvern.ini") << "[ITEMS]\n"
                                                         "ITEM {&File}\n"
                                                         "{E&xit}{}{}{}{EXIT}\n"
                                                         "[AUTOEXEC]\n"
                                                         "{Work}{C:\\WORK}{}{}{}\n";

    TmuxSession::Options options;
    options.env["PALVERN_PREFIX"] = (dir.path() / "prefix").string();
    options.env["HOME"] = home.string();
    const std::string command = "cd '" + home.string() + "' && '" + palvern.string() + "'; echo \"exit $?\"; exec cat";
    TmuxSession tmux(command, options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.waitForText("Contains:  1 subdirectory and 3 files")) << tmux.capture();

    auto typeCommand = [&](const std::string& text) {
        tmux.sendKeys({"S-Enter"});
        ASSERT_TRUE(tmux.waitForText(kCaption)) << tmux.capture();
        tmux.sendBytes(text);
        ASSERT_TRUE(tmux.waitForText(text)) << tmux.capture();
        tmux.sendKeys({"Enter"});
    };
    auto dialogGone = [&](const std::string& andShown) {
        return tmux.waitFor([&](const std::string& screen) {
            return screen.find(kCaption) == std::string::npos && screen.find(andShown) != std::string::npos;
        });
    };

    ASSERT_NO_FATAL_FAILURE(typeCommand("cd sub"));
    ASSERT_TRUE(dialogGone("C:\\WORK\\SUB")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Contains:  0 subdirectories and 1 file")) << tmux.capture();

    // The pattern names the parent directory: its files go, not the file of
    // the same name here.
    ASSERT_NO_FATAL_FAILURE(typeCommand("del ..\\*.tmp"));
    ASSERT_TRUE(pollUntil([&] { return !fs::exists(work / "a.tmp") && !fs::exists(work / "b.tmp"); }))
        << tmux.capture();
    ASSERT_TRUE(dialogGone("C:\\WORK\\SUB")) << tmux.capture();
    EXPECT_TRUE(fs::exists(work / "keep.txt"));
    EXPECT_TRUE(fs::exists(work / "sub" / "a.tmp"));

    // The program runs in the shell's directory with the typed arguments,
    // the quotes of the first one taken off.
    ASSERT_NO_FATAL_FAILURE(typeCommand("c:\\tools\\record.sh \"two words\" a.tmp"));
    ASSERT_TRUE(pollUntil([&] { return fs::exists(record); })) << tmux.capture();
    std::vector<std::string> recorded;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
        recorded.push_back(line);
    ASSERT_EQ(recorded.size(), 4u) << tmux.capture();
    EXPECT_EQ(recorded[0], "two");
    EXPECT_EQ(recorded[1], "words");
    // A name of the current directory reaches the program as its host path.
    EXPECT_EQ(fs::weakly_canonical(recorded[2]), fs::weakly_canonical(work / "sub" / "a.tmp"));
    EXPECT_EQ(fs::weakly_canonical(recorded[3]), fs::weakly_canonical(work / "sub"));
}

}  // namespace
}  // namespace e2e

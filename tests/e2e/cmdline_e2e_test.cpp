// The command-line dialog end to end: the real PALVERN in a real tmux,
// opened with Shift+Enter from the file list, where a typed CD changes the
// directory, a typed DEL deletes the files of a pattern in another
// directory, a typed program runs with its arguments, and a typed WHERE
// finds a file whose Goto shows it in its directory.
#include "tests/e2e/palvern_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "Enter Palvern, Windows or DOS Command:";

using CommandLineEndToEnd = PalvernSession;

TEST_F(CommandLineEndToEnd, ShiftEnterThenCdDelAProgramAndWhereWithGoto) {
    const fs::path record = root() / "record.txt";
    makeWork({{"a.tmp", "a.tmp"}, {"b.tmp", "b.tmp"}, {"keep.txt", "keep.txt"}});
    std::ofstream(work() / "sub" / "a.tmp") << "stays";
    writeRecorder(record);
    writeSettings("[ITEMS]\n"
                  "ITEM {&File}\n"
                  "{E&xit}{}{}{}{EXIT}\n"
                  "[AUTOEXEC]\n"
                  "{Work}{C:\\WORK}{}{}{}\n");
    ASSERT_NO_FATAL_FAILURE(start(home()));
    TmuxSession& tmux = this->tmux();
    const fs::path work = this->work();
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

    // The program ran in a tmux window of its own: back to Palvern's.
    tmux.tmux({"select-window", "-t", "S:0"});
    ASSERT_TRUE(tmux.waitForText("C:\\WORK\\SUB")) << tmux.capture();

    // WHERE from the command line; a click selects the found line and Enter
    // presses Goto, which shows the file's directory with the file selected.
    ASSERT_NO_FATAL_FAILURE(typeCommand("where keep.txt"));
    ASSERT_TRUE(tmux.waitForText("File Target for WHERE:  keep.txt")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("c:\\work")) << tmux.capture();
    const std::vector<std::string> rows = tmux.lines();
    int row = -1, col = -1;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (const std::size_t at = rows[r].find("keep.txt");
            at != std::string::npos && r > 0 && rows[r].find("Target") == std::string::npos) {
            row = static_cast<int>(r);
            col = static_cast<int>(at);
        }
    ASSERT_GE(row, 0) << tmux.capture();
    tmux.click(col + 1, row);
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& screen) {
        return screen.find("Doubleclick on entry changes") == std::string::npos
               && screen.find("C:\\WORK\n") != std::string::npos;
    })) << tmux.capture();
}

}  // namespace
}  // namespace e2e

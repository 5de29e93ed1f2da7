// SHRED chosen from the menu with the keys, on entries that are no regular
// file: the program answers with its box at once and keeps them listed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ModAlt;

const char* const kCannotShred =
    "Cannot open this file for shredding.  If it exists, it may be in use by another program.";

class ShredFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = prefix.addDrive('d', "disk");
        TestPrefix::write(work / "aaa.txt", "first");
    }

    void Start()
    {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&File}\n{&Shred}{}{}{}{SHRED}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    int Index(const std::string& shown)
    {
        const std::vector<std::string> lines = run.entryLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(shown) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Walks to the line with the keys and chooses File, Shred.
    void ShredWithTheKeys(const std::string& shown)
    {
        const int line = Index(shown);
        ASSERT_GE(line, 0) << shown;
        run.harness().key(VK_HOME);
        for (int i = 0; i < line; ++i)
            run.harness().key(VK_DOWN);
        run.harness().key('F', ModAlt);
        run.harness().key('S');
    }

    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
};

// A named pipe that nobody writes used to hold the program in its open
// until something wrote into the pipe; the harness's guard stops a run that
// hangs like that.
TEST_F(ShredFlow, APipeIsRefusedWithTheBoxAndStaysListed)
{
    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((work / "queue.dat").c_str(), 0644), 0);
    Start();
    for (const char* name : {"pipe", "queue.dat"}) {
        SCOPED_TRACE(name);
        run.script().clear();
        run.script().whenBox("Shred?", "OK").whenBox(std::string(name) + (std::strchr(name, '.') ? "" : "."), "OK");
        ShredWithTheKeys(name);

        const std::vector<platform::headless::SeenBox>& seen = run.script().seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].caption, "Shred?");
        EXPECT_EQ(seen[1].text, kCannotShred);
        EXPECT_EQ(seen[1].icon, platform::dialogs::BoxIcon::Exclamation);
        EXPECT_TRUE(fs::is_fifo(work / name));
        // Still a file line of the list, after the rebuild.
        const int line = Index(name);
        ASSERT_GE(line, 0);
        const std::string shown = run.entryLines()[static_cast<std::size_t>(line)];
        EXPECT_EQ(shown.rfind("\xA0", 0), 0u) << shown;
        EXPECT_EQ(ParseListLine(shown).Directory, 0) << shown;
    }
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(TestPrefix::read(work / "aaa.txt"), "first");
}

}  // namespace

// Settings files under faults: a writer killed outright at any moment of a
// write leaves the old file or the new one, never a mix, and the next write
// clears what the killed one left beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "platform/api.h"
#include "platform/dos/dos_test_support.h"
#include "tests/faults/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

class FaultsSettings : public platform::dos::testing::PrefixTest {};

TEST_F(FaultsSettings, WriterKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
    // Two values of different lengths, so that a torn write shows either as
    // a mix of them or as a cut.
    const std::string first(300, 'a');
    const std::string second(4000, 'b');
    const std::string head = "[keep]\r\nname=stays\r\n\r\n[s]\r\nk=";
    const std::string firstText = head + first + "\r\n";
    const std::string secondText = head + second + "\r\n";
    const fs::path ini = windows() / "PALVERN.INI";
    { std::ofstream(ini, std::ios::binary) << firstText; }
    const faults::Snapshot before = faults::snapshot(root());

    std::mt19937 random(20261220);
    int caught = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i)
                WritePrivateProfileString("s", "k", (i % 2 ? first : second).c_str(), "PALVERN.INI");
        }
        // A moment somewhere within a few writes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
        while (std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string text = faults::bytesOf(ini);
        ASSERT_TRUE(text == firstText || text == secondText) << "round " << round << ": " << text.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(windows()))
            if (entry.path().filename() != "PALVERN.INI")
                ++caught;
    }
    // A kill between making the new file and renaming it leaves that file
    // beside the old one; the next write takes it away.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", first.c_str(), "PALVERN.INI"));
    EXPECT_EQ(faults::differences(before, faults::snapshot(root())), "");
    std::printf("rounds that left a new file beside the old: %d of 40\n", caught);
}

}  // namespace

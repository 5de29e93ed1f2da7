// The real program ended while a SAFE copy runs: by SIGTERM, by SIGHUP, and
// by its terminal going away. The source stays whole, nothing is left under
// the destination's name or a temporary one, and nothing else changes.
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/e2e/palvern_session.h"
#include "tests/faults/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
using e2e::pollUntil;

// Large enough that the copy still runs when the signal comes.
constexpr std::size_t kSourceBytes = std::size_t{384} << 20;

class FaultsCopyEnded : public e2e::PalvernSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PalvernSession::SetUp());
        makeWork({});
        // Real bytes, not a hole: every block is read and written.
        std::ofstream out(work() / "big.dat", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (std::size_t mib = 0; mib < kSourceBytes >> 20; ++mib) {
            for (std::size_t i = 0; i < block.size(); i += 512)
                block[i] = static_cast<char>(mib + i / 512);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out.close();
        fs::create_directories(driveD());
        fs::create_directories(windows());
        const fs::path devices = prefix() / "dosdevices";
        fs::create_directories(devices);
        fs::create_symlink("../drive_c", devices / "c:");
        fs::create_symlink(driveD(), devices / "d:");
    }

    fs::path driveD() const { return root() / "ddisk"; }

    // The program itself: the pane's shell runs it as its child.
    pid_t program() const {
        const std::vector<pid_t> children = e2e::childrenOf(tmux().panePid());
        return children.empty() ? -1 : children.front();
    }

    // Starts a copy of big.dat to D:\ and returns once it runs.
    void startCopy() {
        ASSERT_NO_FATAL_FAILURE(start(work()));
        const e2e::Cell cell = cellOf("big.dat ");
        ASSERT_GE(cell.row, 0) << tmux().capture();
        tmux().click(cell.col + 1, cell.row);
        tmux().sendKeys({"F5"});
        ASSERT_TRUE(tmux().waitForText("Enter destination DIRECTORY spec(s):")) << tmux().capture();
        ASSERT_NE(tmux().capture().find("Palvern SAFE File Copy"), std::string::npos) << tmux().capture();
        tmux().sendBytes("d:\\");
        ASSERT_TRUE(tmux().waitForText("D:\\")) << tmux().capture();
        m_before = faults::snapshot(root());
        tmux().sendKeys({"Enter"});
        ASSERT_TRUE(tmux().waitForText("COPYING:")) << tmux().capture();
        ASSERT_TRUE(pollUntil([&] { return !fs::is_empty(driveD()); })) << "no copy under way";
    }

    faults::Snapshot m_before;
};

TEST_F(FaultsCopyEnded, SignalOrClosedTerminalLeavesNoHalfFile) {
    struct Case {
        const char* what;
        int signal;  // 0: the terminal closes
        const char* shown;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, "exit 143"},
        {"SIGHUP", SIGHUP, "exit 129"},
        {"the terminal closes", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startCopy());
        const pid_t pid = program();
        ASSERT_GT(pid, 0);
        if (c.signal) {
            ASSERT_EQ(kill(pid, c.signal), 0);
            ASSERT_TRUE(tmux().waitForText(c.shown)) << tmux().capture();
        } else {
            tmux().tmux({"kill-server"});
        }
        ASSERT_TRUE(pollUntil([&] { return kill(pid, 0) != 0; })) << "the program is still running";
        // Still running when it ended: no copy came to stand under its name.
        EXPECT_TRUE(fs::is_empty(driveD())) << fs::directory_iterator(driveD())->path();
        EXPECT_EQ(faults::differences(m_before, faults::snapshot(root())), "");
        for (const auto& entry : fs::directory_iterator(driveD()))
            fs::remove(entry.path());
    }
}

}  // namespace

// A disk that fills up under the program: a log entry it has no room for
// leaves the log as it was and says so, and a copy onto it keeps its source
// whole and warns about the short copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>

#include "core/status_log.h"
#include "fileops/copy_engine.h"
#include "tests/faults/tree_snapshot.h"
#include "tests/palvern/file_flow_fixture.h"

namespace {

namespace fs = std::filesystem;

class FaultsFullDisk : public FileFlow {
protected:
    void TearDown() override {
        if (m_mounted)
            umount2(m_small.c_str(), MNT_DETACH);
    }

    // Drive G on a small file system of the test's own; false (with the
    // reason in `why`) where one cannot be mounted.
    bool MountDriveG(std::string& why) {
        if (geteuid() != 0) {
            why = "mounting a small file system for a full disk needs root";
            return false;
        }
        m_small = prefix.root() / "small";
        fs::create_directories(m_small);
        if (mount("tmpfs", m_small.c_str(), "tmpfs", 0, "size=128k") != 0) {
            why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return false;
        }
        m_mounted = true;
        prefix.link('g', m_small.string());
        return true;
    }

    // Takes every block left on drive G.
    void FillDriveG() {
        const int fd = open((m_small / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, "f", 1) > 0) {
        }
        close(fd);
    }

    fs::path m_small;
    bool m_mounted = false;
};

TEST_F(FaultsFullDisk, LogEntryAndCopyOnAFullDiskLoseNothing) {
    std::string why;
    if (!MountDriveG(why))
        GTEST_SKIP() << why;
    const std::string big(256 * 1024, 'b');
    TestPrefix::write(work / "big.dat", big);
    ASSERT_NO_FATAL_FAILURE(StartWith("LogActive=1\nLogFilePath=G:\\PALVERN.LOG\n", ""));
    ASSERT_TRUE(fs::exists(m_small / "palvern.log")) << "the log is started";
    // Earlier entries up to the end of a block, so that the next entry
    // needs a block of its own.
    {
        std::ofstream log(m_small / "palvern.log", std::ios::binary | std::ios::app);
        const std::uintmax_t size = fs::file_size(m_small / "palvern.log");
        log << std::string(4096 - size % 4096 - 2, '-') << "\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(FillDriveG());
    const faults::Snapshot before = faults::snapshot(prefix.root());

    run.script().whenBox("Log File Problem", "OK");
    run.call([] { ShowStatus("COPYING: %s", "BIG.DAT -> G:\\"); });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Log File Problem");
    EXPECT_NE(Boxes()[0].text.find("G:\\PALVERN.LOG"), std::string::npos) << Boxes()[0].text;
    EXPECT_NE(Boxes()[0].text.find("The disk may be full."), std::string::npos) << Boxes()[0].text;
    EXPECT_EQ(faults::differences(before, faults::snapshot(prefix.root())), "");
    EXPECT_EQ(UserSettings.LogActive, 0) << "logging is off for this session";

    // The copy finds no room either: the warning, the source whole.
    run.script().clear();
    run.script().whenBox("File Copy Warning", "OK");
    int result = 0;
    run.call([&] { result = CopyOneFile(Shell.MainWindow, "BIG.DAT", "G:\\BIG.DAT"); });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "File Copy Warning");
    EXPECT_EQ(faults::differences(before, faults::snapshot(prefix.root())), "small/big.dat: - -> file \n");
}

}  // namespace

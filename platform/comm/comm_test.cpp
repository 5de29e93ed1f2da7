// The serial ports on a pty that stands for the device: the port
// definitions, the line settings applied and put back, the data both ways,
// and the locks that keep a second user out.
#include "platform/comm/comm.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "platform/dos/dos_test_support.h"
#include "tests/support/pty_modem.h"

namespace {

using namespace platform::dos::testing;

TEST(CommDefinitions, BuildCommDcbReadsThePortSpeedParityBitsAndStopBits) {
    struct Case {
        const char* text;
        int id;
        UINT baud;
        BYTE parity, bits, stop;
    };
    const Case good[] = {
        {"COM2 2400, N, 8, 1", 2, 2400, NOPARITY, 8, ONESTOPBIT},
        {"com1:9600,e,7,2", 1, 9600, EVENPARITY, 7, TWOSTOPBITS},
        {"COM4 1200", 4, 1200, NOPARITY, 8, ONESTOPBIT},
        {"COM3 300,O,5,1.5", 3, 300, ODDPARITY, 5, ONE5STOPBITS},
    };
    for (const Case& c : good) {
        DCB dcb;
        ASSERT_EQ(BuildCommDCB(c.text, &dcb), 0) << c.text;
        EXPECT_EQ(dcb.Id, c.id) << c.text;
        EXPECT_EQ(dcb.BaudRate, c.baud) << c.text;
        EXPECT_EQ(dcb.Parity, c.parity) << c.text;
        EXPECT_EQ(dcb.ByteSize, c.bits) << c.text;
        EXPECT_EQ(dcb.StopBits, c.stop) << c.text;
    }
    for (const char* bad : {"", "COM1", "COM0 1200", "LPT1 1200", "COM1 1234", "COM1 1200, X", "COM1 1200,N,9",
                            "COM1 1200,N,8,3", "COM1 1200,N,8,1,7", "COMX 1200"}) {
        DCB dcb;
        dcb.BaudRate = 77;
        EXPECT_EQ(BuildCommDCB(bad, &dcb), -1) << bad;
        EXPECT_EQ(dcb.BaudRate, 77u) << bad;
    }
}

class CommPort : public PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        ASSERT_TRUE(modem.ready());
        locks = root() / "locks";
        fs::create_directories(locks);
        Ports("COM1=" + modem.slavePath() + "\r\n");
    }
    void Ports(const std::string& lines) {
        write_bytes(windows() / "SYSTEM.INI", "[Ports]\r\nLockDirectory=" + locks.string() + "\r\n" + lines);
    }
    fs::path LockFile() const {
        std::string name = modem.slavePath().substr(5);
        for (char& c : name)
            if (c == '/')
                c = '_';
        return locks / ("LCK.." + name);
    }
    static pid_t EndedProcess() {
        const pid_t gone = fork();
        if (gone == 0)
            _exit(0);
        waitpid(gone, nullptr, 0);
        return gone;
    }
    // OpenComm("COM1") on a thread of its own, so that a call that blocks
    // fails the test instead of stopping it: nothing when it has not
    // returned within a few seconds. The lock's entry is then opened for
    // writing and closed, which lets an open waiting on a FIFO go on.
    std::optional<int> OpenWithinSeconds() {
        auto opening = std::async(std::launch::async, [] { return OpenComm("COM1", 32, 32); });
        if (opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return opening.get();
        const int writer = open(LockFile().c_str(), O_RDWR | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        const int id = opening.get();
        if (id >= 0)
            CloseComm(id);
        return std::nullopt;
    }

    PtyModem modem;
    fs::path locks;
};

TEST_F(CommPort, SettingsAppliedDataBothWaysAndTheLineGivenBackAtClose) {
    const int watcher = open(modem.slavePath().c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(watcher, &before), 0);

    DCB dcb;
    ASSERT_EQ(BuildCommDCB("COM1 2400, E, 7, 2", &dcb), 0);
    const int id = OpenComm("COM1", 32, 32);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(fs::exists(LockFile()));
    dcb.Id = id;
    ASSERT_EQ(SetCommState(&dcb), 0);
    termios during{};
    ASSERT_EQ(tcgetattr(watcher, &during), 0);
    // A pty keeps the speed and the stop bits it is given, though it always
    // carries 8 bits without parity.
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));
    EXPECT_TRUE(during.c_cflag & CSTOPB);
    EXPECT_FALSE(during.c_lflag & ECHO);

    EXPECT_EQ(WriteComm(id, "ATZ\r", 4), 4);
    ASSERT_TRUE(modem.waitFor("ATZ\r"));
    ASSERT_TRUE(WaitCommInput(id, 5000));
    std::string answer;
    char buffer[32];
    while (answer.find("OK\r\n") == std::string::npos && WaitCommInput(id, 2000)) {
        const int got = ReadComm(id, buffer, sizeof buffer);
        ASSERT_GE(got, 0);
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(answer, "\r\nOK\r\n");
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);  // nothing more: no wait

    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_FALSE(fs::exists(LockFile()));
    termios after{};
    ASSERT_EQ(tcgetattr(watcher, &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(CloseComm(id), IE_NOPEN);
    EXPECT_EQ(WriteComm(id, "x", 1), -1);
    close(watcher);
}

TEST_F(CommPort, ASecondUserIsKeptOutAndAStaleLockIsTakenOver) {
    // This program twice.
    const int id = OpenComm("COM1", 32, 32);
    ASSERT_GE(id, 0);
    EXPECT_EQ(OpenComm("com1:", 32, 32), IE_OPEN);
    ASSERT_EQ(CloseComm(id), 0);

    // Another process holding the device.
    {
        const int holder = open(modem.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
        EXPECT_EQ(OpenComm("COM1", 32, 32), IE_OPEN);
        close(holder);
    }
    // A lock file of a living process (pid 1 is always there).
    write_bytes(LockFile(), "         1\n");
    EXPECT_EQ(OpenComm("COM1", 32, 32), IE_OPEN);
    EXPECT_EQ(read_bytes(LockFile()), "         1\n");

    // A lock file left by a process that has ended.
    const pid_t gone = EndedProcess();
    write_bytes(LockFile(), std::to_string(gone) + "\n");
    const int again = OpenComm("COM1", 32, 32);
    ASSERT_GE(again, 0);
    EXPECT_EQ(std::stol(read_bytes(LockFile())), static_cast<long>(getpid()));
    EXPECT_EQ(CloseComm(again), 0);
}

// What an entry under the lock's name is, enough to tell that it changed.
std::string Describe(const fs::path& entry) {
    switch (fs::symlink_status(entry).type()) {
    case fs::file_type::fifo: return "FIFO";
    case fs::file_type::directory: return "directory";
    case fs::file_type::regular: {
        const std::string text = read_bytes(entry);
        return std::to_string(text.size()) + "-byte file starting \"" + text.substr(0, 16) + "\"";
    }
    case fs::file_type::symlink:
        return "link to " + fs::read_symlink(entry).string() + ", " + Describe(fs::read_symlink(entry));
    case fs::file_type::not_found: return "nothing";
    default: return "something else";
    }
}

TEST_F(CommPort, AnEntryThatIsNotALockKeepsThePortClosedAndIsLeftAlone) {
    const std::string stale = std::to_string(EndedProcess()) + "\n";
    const fs::path target = root() / "target";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& entry) { ASSERT_EQ(mkfifo(entry.c_str(), 0666), 0); }},
        {"a link to a stale lock",
         [&](const fs::path& entry) {
             write_bytes(target, stale);
             fs::create_symlink(target, entry);
         }},
        {"a directory", [](const fs::path& entry) { fs::create_directory(entry); }},
        {"a file of other text", [](const fs::path& entry) { write_bytes(entry, "not a pid\n"); }},
        {"a big file that starts like a stale lock",
         [&](const fs::path& entry) { write_bytes(entry, stale + std::string(1 << 20, ' ')); }},
    };
    for (const Case& c : cases) {
        c.make(LockFile());
        const std::string before = Describe(LockFile());
        const std::optional<int> id = OpenWithinSeconds();
        EXPECT_TRUE(id) << c.what << ": OpenComm did not return";
        if (id) {
            EXPECT_EQ(*id, IE_OPEN) << c.what;
            if (*id >= 0)
                CloseComm(*id);
        }
        EXPECT_EQ(Describe(LockFile()), before) << c.what;
        fs::remove_all(LockFile());
    }
}

TEST_F(CommPort, TheLockIsReadableByAllAndRemovedAtCloseOnlyWhileItIsOurs) {
    const mode_t umaskBefore = umask(077);
    const int id = OpenComm("COM1", 32, 32);
    umask(umaskBefore);
    ASSERT_GE(id, 0);
    EXPECT_EQ(fs::status(LockFile()).permissions(), fs::perms(0644));

    // Another file put in the lock's place, though with the same text, is
    // not the lock made here.
    const std::string text = read_bytes(LockFile());
    write_bytes(root() / "replacement", text);
    fs::rename(root() / "replacement", LockFile());
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_EQ(read_bytes(LockFile()), text);
}

TEST_F(CommPort, PortsThatCannotBeUsedAndTheDialTimeout) {
    write_bytes(root() / "plain-file", "not a device");
    Ports("COM1=" + modem.slavePath() + "\r\nCOM2=" + (root() / "plain-file").string()
          + "\r\nCOM3=" + (root() / "missing").string() + "\r\nDialTimeout=7\r\n");
    EXPECT_EQ(OpenComm("COM2", 32, 32), IE_HARDWARE);
    EXPECT_EQ(OpenComm("COM3", 32, 32), IE_BADID);
    EXPECT_EQ(OpenComm("LPT1", 32, 32), IE_BADID);
    EXPECT_EQ(GetCommDialTimeout(), 7u);
    Ports("");
    EXPECT_EQ(GetCommDialTimeout(), 30u);
    DCB dcb;
    dcb.Id = 5;
    EXPECT_EQ(SetCommState(&dcb), IE_NOPEN);
}

}  // namespace

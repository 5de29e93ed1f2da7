// The phone directory and the dialer in a running Palvern, with a pty for
// the modem: the list kept in the settings file, what is sent to the modem
// and when, and the boxes of a port that cannot be had or a modem that
// stays silent.
#include "accessories/phone_dialer.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <termios.h>

#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"
#include "tests/support/pty_modem.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

TEST(PhoneNumbers, TheNumberIsTheRunOfDialCharactersAtTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"Pizza 555-1234", "555-1234"},
        {"Office (206) 555-1234", "555-1234"},
        {"(206)555-1234", "(206)555-1234"},
        {"Nobody", ""},
        {"Ext. 12", "12"},
        {"", ""},
    };
    for (const auto& [entry, number] : cases)
        EXPECT_EQ(NumberToDial(entry), number) << entry;
}

class Phone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(modem.ready());
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work);
        locks = prefix.root() / "locks";
        fs::create_directories(locks);
        SystemIni("");
    }

    void SystemIni(const std::string& more) {
        TestPrefix::write(run.windows() / "SYSTEM.INI",
                          "[Ports]\nCOM2=" + modem.slavePath() + "\nLockDirectory=" + locks.string() + "\n" + more);
    }

    void Start(const std::string& options, const std::string& phones) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n" + options
                     + "[MODEM]\nModemInit=ATZ\nModemSpeed=38400\nComPort=2\n"
                       "[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n[PHONES]\n"
                     + phones);
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    void Seconds(int n) { run.harness().advance(std::chrono::seconds(n)); }

    bool Saw(const std::string& caption) {
        for (const SeenBox& box : run.script().seen())
            if (box.caption == caption)
                return true;
        return false;
    }

    DrivePrefix prefix;
    PtyModem modem;
    fs::path work, locks;
    PalvernRun run{prefix};
};

TEST_F(Phone, TheDirectoryIsAddedToDeletedSavedAndReloaded) {
    Start("", "Phone0=Bob 555-0002\nPhone1=Alice 555-0001\nPhone2=Zed 555-0026\n");
    // Add with the field empty adds nothing; Add keeps the field's text.
    // The list is sorted. Then the last line is deleted and the list saved.
    run.script().whenDialog("Palvern Phone Directory", {}, IDC_PHONE_ADD);
    run.script().whenDialog("Palvern Phone Directory", {}, IDC_PHONE_SAVE);
    run.script().whenDialog("Palvern Phone Directory", {}, IDC_PHONE_CANCEL);
    run.runKeyword("PHONE");
    std::string saved = TestPrefix::read(run.windows() / "PALVERN.INI");
    EXPECT_NE(saved.find("Phone0=Alice 555-0001"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Phone1=Bob 555-0002"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Phone2=Zed 555-0026"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Phone3="), std::string::npos) << saved;

    run.script().clear();
    run.script().whenDialog("Palvern Phone Directory", {{IDC_PHONE_ENTRY, "Carol 555-0003", std::nullopt}},
                            IDC_PHONE_ADD);
    run.script().whenDialog("Palvern Phone Directory", {}, IDC_PHONE_SAVE);
    run.script().whenDialog("Palvern Phone Directory", {}, IDC_PHONE_CANCEL);
    run.runKeyword("PHONE");
    saved = TestPrefix::read(run.windows() / "PALVERN.INI");
    EXPECT_NE(saved.find("Phone2=Carol 555-0003"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Phone3=Zed 555-0026"), std::string::npos) << saved;

    // Delete the last of the four (Zed), save: reading stops after three.
    std::vector<std::string> reloaded;
    run.call([&reloaded] {
        // The dialog's own procedure, driven as its buttons would.
        HWND dialog = CreateDialog(Shell.Instance, "PHONES", Shell.MainWindow, PHONEPROC);
        HWND list = GetDlgItem(dialog, IDC_PHONE_LIST);
        SendMessage(list, LB_SETCURSEL, 3, 0);
        SendMessage(dialog, WM_COMMAND, IDC_PHONE_DELETE, 0);
        SendMessage(dialog, WM_COMMAND, IDC_PHONE_SAVE, 0);
        SendMessage(dialog, WM_COMMAND, IDC_PHONE_RELOAD, 0);
        const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char line[80] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            reloaded.push_back(line);
        }
        // With AllowDial off the Dial button is not shown.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PHONE_DIAL)));
        DestroyWindow(dialog);
    });
    EXPECT_EQ(reloaded, (std::vector<std::string>{"Alice 555-0001", "Bob 555-0002", "Carol 555-0003"}));
    EXPECT_EQ(TestPrefix::read(run.windows() / "PALVERN.INI").find("Phone3="), std::string::npos);
}

TEST_F(Phone, DialSendsTheInitThenTheNumberAndHangsUpAfterTheBox) {
    Start("AllowDial=1\n", "Phone0=Office (206) 555-1234\n");
    run.script().clear();
    run.script().whenDialog("Palvern Phone Directory", {{IDC_PHONE_ENTRY, "Office (206) 555-1234", std::nullopt}},
                            IDC_PHONE_DIAL);
    run.script().whenBox("Pick up phone...", "OK");
    run.runKeyword("PHONE");
    ASSERT_TRUE(modem.waitFor("ATZ\r")) << modem.received();
    EXPECT_EQ(modem.received(), "ATZ\r");  // then 1.5 s before the number
    // Meanwhile the port is open at the modem's speed ("COM2 38400, N, 8, 1").
    const int watcher = open(modem.slavePath().c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    termios line{};
    ASSERT_EQ(tcgetattr(watcher, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B38400));
    EXPECT_FALSE(line.c_cflag & CSTOPB);
    close(watcher);
    Seconds(1);
    EXPECT_EQ(modem.received(), "ATZ\r");
    Seconds(1);
    ASSERT_TRUE(modem.waitFor("ATDT555-1234;\r")) << modem.received();
    EXPECT_FALSE(Saw("Pick up phone..."));
    Seconds(2);
    ASSERT_TRUE(modem.waitFor("ATH0\r")) << modem.received();
    // (What follows, if anything, is the pty echoing the modem's last answer
    // once the port has its old settings back.)
    EXPECT_EQ(modem.received().rfind("ATZ\rATDT555-1234;\rATH0\r", 0), 0u) << modem.received();
    EXPECT_TRUE(Saw("Pick up phone..."));
    EXPECT_TRUE(fs::is_empty(locks));  // the port is closed again
}

TEST_F(Phone, ABusyPortASilentModemAndANumberTooLong) {
    SystemIni("DialTimeout=1\n");
    Start("AllowDial=1\n", "");
    run.script().setUnexpected(platform::headless::Unexpected::PressDefault);

    {
        const int holder = open(modem.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
        run.script().whenDialog("Palvern Phone Directory", {{IDC_PHONE_ENTRY, "Pizza 555-9999", std::nullopt}},
                                IDC_PHONE_DIAL);
        run.runKeyword("PHONE");
        EXPECT_TRUE(Saw("Bad port...")) << run.harness().text();
        close(holder);
    }
    EXPECT_EQ(modem.received(), "");

    // A modem that never answers: after the limit, a box, the modem told to
    // hang up, and the port closed.
    modem.setAnswering(false);
    run.script().clear();
    run.script().whenDialog("Palvern Phone Directory", {{IDC_PHONE_ENTRY, "Pizza 555-9999", std::nullopt}},
                            IDC_PHONE_DIAL);
    run.runKeyword("PHONE");
    Seconds(2);
    ASSERT_TRUE(modem.waitFor("ATH0\r")) << modem.received();
    EXPECT_EQ(modem.received(), "ATZ\rATDT555-9999;\rATH0\r");
    EXPECT_TRUE(Saw("No Answer"));
    EXPECT_FALSE(Saw("Pick up phone..."));
    EXPECT_TRUE(fs::is_empty(locks));

    // More than 31 characters of number: refused, nothing sent.
    run.script().clear();
    run.script().whenDialog("Palvern Phone Directory",
                            {{IDC_PHONE_ENTRY, "Long 12345678901234567890123456789012", std::nullopt}}, IDC_PHONE_DIAL);
    run.runKeyword("PHONE");
    EXPECT_TRUE(Saw("Number Too Long"));
    EXPECT_EQ(modem.received(), "ATZ\rATDT555-9999;\rATH0\r");
}

}  // namespace

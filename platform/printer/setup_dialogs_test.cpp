// The PDF driver's dialogs on the headless front-end: DEVICEMODE lists the
// queues of a private CUPS scheduler and stores the choice in SYSTEM.INI
// [Printer]; the FILE: port asks for the file a document goes to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/printer/printer_test_support.h"
#include "platform/user/window_support.h"
#include "tests/support/test_prefix.h"

namespace {

using namespace platform::printer::testing;
using platform::KeyEvent;
using platform::ModAlt;
using platform::headless::BoxScript;
using platform::headless::Harness;

std::string printerSetting(const char* key) {
    std::vector<char> value(8192);
    GetPrivateProfileString("Printer", key, "(none)", value.data(), static_cast<int>(value.size()), "SYSTEM.INI");
    return value.data();
}

class SetupDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_prefix.windows()); }

    // DEVICEMODE as a program reaches it: the driver's module and export.
    int deviceMode() {
        HINSTANCE module = LoadLibrary("PDF");
        EXPECT_GE(module.value(), 32);
        auto proc = reinterpret_cast<DEVICEMODEPROC>(GetProcAddress(module, "DEVICEMODE"));
        EXPECT_NE(proc, nullptr);
        int result = proc ? proc(0, module, "PDF Printer", "LPT1:") : 0;
        FreeLibrary(module);
        return result;
    }

    // Presses Enter once the dialog is drawn whole (down to its Cancel
    // button); what it showed then comes back in the text given.
    std::string& pressEnterOnceDrawn() {
        m_shown.clear();
        platform::setWaitHook([this] {
            if (!m_shown.empty() || !m_harness.contains("Cancel"))
                return;
            m_shown = m_harness.text();
            m_harness.queue(KeyEvent{VK_RETURN, '\r', 0});
        });
        return m_shown;
    }

    TestPrefix m_prefix{"setup"};
    std::string m_shown;
    Harness m_harness;
};

TEST_F(SetupDialogsTest, DeviceModeListsTheQueuesAndStoresTheChoice) {
    PrivateCups cups(m_prefix.root() / "cups");
    std::string why = cups.start();
    if (!why.empty())
        GTEST_SKIP() << why;
    m_prefix.setEnv("CUPS_SERVER", cups.server());
    ASSERT_TRUE(cups.addRawQueue("alpha", freeLoopbackPort()));
    ASSERT_TRUE(cups.addRawQueue("beta", freeLoopbackPort()));
    ASSERT_TRUE(cups.run({"lpadmin", "-d", "alpha"}));
    WritePrivateProfileString("Printer", "Paper", "Letter", "SYSTEM.INI");

    // A4, Landscape, then the queue list: the default destination, alpha,
    // beta; then Enter for OK.
    for (KeyEvent key : {KeyEvent{'A', 'a', ModAlt}, KeyEvent{'N', 'n', ModAlt}, KeyEvent{'Q', 'q', ModAlt},
                         KeyEvent{VK_DOWN, 0, 0}, KeyEvent{VK_DOWN, 0, 0}})
        m_harness.queue(key);
    const std::string& shown = pressEnterOnceDrawn();
    EXPECT_EQ(deviceMode(), IDOK);
    platform::setWaitHook(nullptr);
    EXPECT_NE(shown.find("PDF Printer Setup"), std::string::npos) << shown;
    EXPECT_NE(shown.find("alpha (default)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("beta"), std::string::npos) << shown;
    EXPECT_EQ(printerSetting("Paper"), "A4");
    EXPECT_EQ(printerSetting("Orientation"), "Landscape");
    EXPECT_EQ(printerSetting("Queue"), "beta");

    // Landscape A4 is what the next printer context measures.
    HDC dc = CreateDC("PDF", "PDF Printer", "LPT1:", nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3507);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 2480);
    DeleteDC(dc);

    // Esc changes nothing; choosing the default destination drops the key.
    m_harness.queue(KeyEvent{VK_ESCAPE, 0x1B, 0});
    EXPECT_EQ(deviceMode(), IDCANCEL);
    EXPECT_EQ(printerSetting("Queue"), "beta");
    for (KeyEvent key : {KeyEvent{'Q', 'q', ModAlt}, KeyEvent{VK_HOME, 0, 0}, KeyEvent{VK_RETURN, '\r', 0}})
        m_harness.queue(key);
    EXPECT_EQ(deviceMode(), IDOK);
    EXPECT_EQ(printerSetting("Queue"), "(none)");
    EXPECT_EQ(printerSetting("Paper"), "A4");
}

TEST_F(SetupDialogsTest, DeviceModeWithoutAServerKeepsTheQueueItHas) {
    m_prefix.setEnv("CUPS_SERVER", "127.0.0.1:" + std::to_string(freeLoopbackPort()));
    WritePrivateProfileString("Printer", "Queue", "office", "SYSTEM.INI");
    const std::string& shown = pressEnterOnceDrawn();
    EXPECT_EQ(deviceMode(), IDOK);
    platform::setWaitHook(nullptr);
    EXPECT_NE(shown.find("No CUPS server answers."), std::string::npos) << shown;
    EXPECT_EQ(printerSetting("Queue"), "office");
}

// A server may name a queue and its paper with more than a name field of
// the dialog holds: the dialog shows their start, and the queue chosen is
// kept whole.
TEST_F(SetupDialogsTest, AServersLongQueueAndPaperNamesAreShownCutAndKeptWhole) {
    PrivateCups cups(m_prefix.root() / "cups");
    const std::string queue(300, 'q');
    const std::string paper(300, 'm');
    cups.preloadQueue(queue, {{"media", paper}});
    cups.preloadQueue("short");
    std::string why = cups.start();
    if (!why.empty())
        GTEST_SKIP() << why;
    m_prefix.setEnv("CUPS_SERVER", cups.server());

    // The list: the default destination, the long queue, short.
    for (KeyEvent key : {KeyEvent{'Q', 'q', ModAlt}, KeyEvent{VK_DOWN, 0, 0}})
        m_harness.queue(key);
    const std::string& shown = pressEnterOnceDrawn();
    EXPECT_EQ(deviceMode(), IDOK);
    platform::setWaitHook(nullptr);
    EXPECT_NE(shown.find(std::string(40, 'q')), std::string::npos) << shown;
    EXPECT_NE(shown.find("Queue paper: " + std::string(20, 'm')), std::string::npos) << shown;
    EXPECT_NE(shown.find("short"), std::string::npos) << shown;
    EXPECT_EQ(printerSetting("Queue"), queue);
}

// A queue kept from before, of any length, stays the choice on OK with no
// server to ask; a paper setting that names no paper reads as Letter.
TEST_F(SetupDialogsTest, AStoredQueueOfAnyLengthIsKeptWhole) {
    m_prefix.setEnv("CUPS_SERVER", "127.0.0.1:" + std::to_string(freeLoopbackPort()));
    for (std::size_t length : {300, 4000}) {
        const std::string queue(length, 'q');
        WritePrivateProfileString("Printer", "Queue", queue.c_str(), "SYSTEM.INI");
        WritePrivateProfileString("Printer", "Paper", std::string(length, 'p').c_str(), "SYSTEM.INI");
        const std::string& shown = pressEnterOnceDrawn();
        EXPECT_EQ(deviceMode(), IDOK) << length;
        platform::setWaitHook(nullptr);
        EXPECT_NE(shown.find(std::string(40, 'q')), std::string::npos) << shown;
        EXPECT_EQ(printerSetting("Queue"), queue) << length;
        EXPECT_EQ(printerSetting("Paper"), "Letter") << length;
    }
}

TEST_F(SetupDialogsTest, TheFilePortAsksForTheFile) {
    StillClock clock;
    platform::dos::set_host_clock(&clock);
    BoxScript script;
    script.install();
    script.whenDialog("Print To File", {{301, std::string("C:\\ASKED.PDF"), std::nullopt}}, IDOK);
    script.whenBoxId("Print To File", IDCANCEL);

    HDC dc = CreateDC("PDF", "PDF Printer", "FILE:", nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 5, "asked", nullptr), 0);
    TextOut(dc, 300, 300, "to the named file", 17);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_NE(pdfText(m_prefix.driveC() / "asked.pdf").find("to the named file"), std::string::npos);

    EXPECT_EQ(Escape(dc, STARTDOC, 5, "again", nullptr), SP_USERABORT) << "cancelled";
    DeleteDC(dc);
    EXPECT_TRUE(script.unusedRules().empty());
    platform::dos::set_host_clock(nullptr);
}

}  // namespace

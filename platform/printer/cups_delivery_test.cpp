// Documents to CUPS, against a scheduler of the test's own: the job reaches
// the default queue or the one SYSTEM.INI names, byte for byte as the driver
// made it; a server or queue that cannot take it fails the document's start,
// and a server that goes before the end gets nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/printer/pdf_driver.h"
#include "platform/printer/printer_test_support.h"
#include "tests/support/test_prefix.h"

namespace {

using namespace platform::printer::testing;

// Each test gets its own scheduler, and CUPS_SERVER is pointed at it only once it has started.
class CupsDeliveryTest : public PrinterTest {
protected:
    CupsDeliveryTest() : PrinterTest("cups", "A4") {}

    void SetUp() override {
        PrinterTest::SetUp();
        std::string why = m_cups.start();
        // A machine where the scheduler cannot be started skips these tests with the reason, and
        // does not fail them.
        if (!why.empty())
            GTEST_SKIP() << why;
        m_prefix.setEnv("CUPS_SERVER", m_cups.server());
    }
    void TearDown() override {
        // This also runs after a skipped SetUp, and after the test that stops the server itself,
        // so stop is called on a server that may not be running.
        m_cups.stop();
        PrinterTest::TearDown();
    }

    std::filesystem::path scratch(const std::string& name) const { return m_prefix.root() / name; }

    // Built from m_prefix, which belongs to the base class and so exists before this member.
    PrivateCups m_cups{m_prefix.root() / "cups"};
};

// Starts a one-page document on `port`; the result of STARTDOC, and the
// context in `dc`.
int startPage(HDC* dc, const char* port, const char* text) {
    *dc = CreateDC("PDF", "PDF Printer", port, nullptr);
    if (!*dc)
        return 0;
    // 7 is the length of "PV Test", passed as a count with no NUL included.
    int started = Escape(*dc, STARTDOC, 7, "PV Test", nullptr);
    if (started > 0)
        TextOut(*dc, 300, 300, text, static_cast<int>(std::strlen(text)));
    return started;
}

// A whole one-page document; ENDDOC's result.
int printPage(const char* port, const char* text) {
    HDC dc = 0;
    int result = startPage(&dc, port, text);
    // A failed start is returned as it is and ENDDOC is not tried, so a caller sees the first
    // error.
    if (result > 0)
        result = Escape(dc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(dc);
    return result;
}

TEST_F(CupsDeliveryTest, AJobReachesTheDefaultQueueOrTheOneSystemIniNamesByteForByte) {
    SocketPrinter alpha(scratch("alpha.pdf"), scratch("alpha.log"));
    SocketPrinter beta(scratch("beta.pdf"), scratch("beta.log"));
    // The printers must be listening first, since the queues are set up with their port numbers.
    ASSERT_TRUE(alpha.listening() && beta.listening());
    ASSERT_TRUE(m_cups.addRawQueue("alpha", alpha.port()));
    ASSERT_TRUE(m_cups.addRawQueue("beta", beta.port()));
    ASSERT_TRUE(m_cups.run({"lpadmin", "-d", "alpha"}));

    ASSERT_GT(printPage("LPT1:", "Sent to the default queue"), 0);
    std::optional<std::string> got = alpha.received();
    ASSERT_TRUE(got);
    // The same document written to a file is the same bytes: the queue is
    // raw, and the document's date is the still clock's.
    ASSERT_GT(printPage("C:\\SAME.PDF", "Sent to the default queue"), 0);
    EXPECT_EQ(*got, readAll(m_prefix.driveC() / "same.pdf"));
    EXPECT_NE(pdfText(scratch("alpha.pdf")).find("Sent to the default queue"), std::string::npos);

    // The default is still alpha, so a job that arrives at beta shows that the setting overrides
    // it.
    WritePrivateProfileString("Printer", "Queue", "beta", "SYSTEM.INI");
    ASSERT_GT(printPage("LPT2:", "Sent to beta"), 0);
    ASSERT_TRUE(beta.received());
    EXPECT_NE(pdfText(scratch("beta.pdf")).find("Sent to beta"), std::string::npos);
}

TEST_F(CupsDeliveryTest, WhatCannotTakeTheJobFailsItsStartAndGetsNothing) {
    SocketPrinter printer(scratch("raw.pdf"), scratch("raw.log"));
    ASSERT_TRUE(printer.listening());
    ASSERT_TRUE(m_cups.addRawQueue("raw", printer.port()));
    ASSERT_TRUE(m_cups.run({"lpadmin", "-d", "raw"}));
    // The queue stays known to the server and remains its default, but takes no new jobs.
    ASSERT_TRUE(m_cups.run({"cupsreject", "raw"}));
    WritePrivateProfileString("Printer", "Queue", "raw", "SYSTEM.INI");

    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"a queue that refuses jobs", [] {}},
        {"a queue the server does not have",
         [] { WritePrivateProfileString("Printer", "Queue", "nosuch", "SYSTEM.INI"); }},
        {"no server where CUPS_SERVER points",
         [&] { m_prefix.setEnv("CUPS_SERVER", "127.0.0.1:" + std::to_string(freeLoopbackPort())); }},
    };
    // The cases run in order and build on each other. The first uses the refusing queue set above,
    // the second changes the queue name, and the third keeps that name and moves the server
    // address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        HDC dc = 0;
        EXPECT_EQ(startPage(&dc, "LPT1:", "never sent"), SP_ERROR);
        // A failed STARTDOC leaves the context usable, so ENDDOC can be called on it and must fail
        // as well.
        ASSERT_TRUE(dc);
        EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), SP_ERROR) << "no document was started";
        DeleteDC(dc);
    }
    // The last case left the variable on a port without a server, so it is set back before the
    // jobs are listed.
    m_prefix.setEnv("CUPS_SERVER", m_cups.server());
    EXPECT_EQ(m_cups.jobs(), "");
    EXPECT_TRUE(printer.gotNothing());
}

TEST_F(CupsDeliveryTest, WhatFailsBetweenTheStartAndTheEndGetsNothingHalfSent) {
    SocketPrinter printer(scratch("raw.pdf"), scratch("raw.log"));
    ASSERT_TRUE(printer.listening());
    ASSERT_TRUE(m_cups.addRawQueue("raw", printer.port()));
    ASSERT_TRUE(m_cups.run({"lpadmin", "-d", "raw"}));

    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        // Runs after the document has failed, to check the server and put it back for the next
        // case. The case that stops the server comes last because nothing starts it again.
        std::function<void()> after;
    } cases[] = {
        {"the queue refuses the job",
         [&] {
             ASSERT_TRUE(m_cups.run({"cupsreject", "raw"}));
         },
         [&] {
             EXPECT_EQ(m_cups.jobs(), "") << "no job is left";
             ASSERT_TRUE(m_cups.run({"cupsaccept", "raw"}));
         }},
        {"the server goes", [&] { m_cups.stop(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = 0;
        ASSERT_GT(startPage(&dc, "LPT1:", "half a job"), 0);
        // The page is finished while the queue still works, so the failure can only show at
        // ENDDOC.
        EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
        c.meanwhile();
        EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
        DeleteDC(dc);
        c.after();
    }
    // Checked once for both cases: neither may have sent the printer a single byte of its
    // document.
    EXPECT_TRUE(printer.gotNothing());
}

}  // namespace

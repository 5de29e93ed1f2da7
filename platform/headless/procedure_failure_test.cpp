// A window procedure that throws, in a program run by the harness: the
// failure stops at the dispatch boundary, is shown once and logged, and the
// program goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/api.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/kernel/launcher.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxScript;
using platform::headless::Harness;

// WM_USER is 0x0400, so this message is 0x0401, the number the log check at the end of the test
// looks for.
constexpr UINT kFail = WM_USER + 1;
constexpr UINT kAnswer = WM_USER + 2;

// Messages other than the two above go to DefWindowProc, so the window is created like an ordinary
// one.
LRESULT faultyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFail)
        throw std::runtime_error("the record ran past its end");
    if (message == kAnswer)
        return 42;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The throw comes while CreateWindow is still running, so the failure has to reach that caller as
// a null handle.
LRESULT unmadeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        throw std::bad_alloc();
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int faultyProgram(HINSTANCE, HINSTANCE, LPSTR, int) {
    WNDCLASS wc;
    wc.lpfnWndProc = faultyProc;
    wc.lpszClassName = "Faulty";
    RegisterClass(&wc);
    wc.lpfnWndProc = unmadeProc;
    wc.lpszClassName = "Unmade";
    RegisterClass(&wc);
    CreateWindow("Faulty", "Faulty", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 30 * 8, 8 * 16, 0, 0, 0, nullptr);
    MSG msg;
    // GetMessage returns 0 on WM_QUIT, whose wParam then becomes the exit code. A posted kFail
    // reaches faultyProc through the DispatchMessage here; a sent one does not take this path.
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

class ProcedureFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/palvern-procedure-failure-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ::setenv("PALVERN_PREFIX", (m_dir / "prefix").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PALVERN_PREFIX");
        // With an error code remove_all reports a failure without throwing, so a leftover
        // directory does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string sessionLog() const {
        std::ifstream in(platform::kernel::sessionLogPath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_dir;
};

}  // namespace

TEST_F(ProcedureFailureTest, AThrowingProcedureIsShownOnceLoggedAndTheProgramGoesOn) {
    Harness harness;
    BoxScript script;
    script.install();
    // The answer is set before the program starts, so it is ready when the first failure puts up
    // its box.
    script.whenBox("Program Error", "OK", 0);
    static const platform::ResourceTable none;
    harness.start(faultyProgram, none);
    HWND faulty = harness.findWindow("Faulty");
    ASSERT_TRUE(faulty);

    // -1 is a value the failed send must overwrite: the 0 expected below then comes from
    // SendMessage itself.
    LRESULT sent = -1;
    harness.call([&] { sent = SendMessage(faulty, kFail, 0, 0); });
    EXPECT_EQ(sent, 0);
    // The same failure again, once sent and once through the queue: logged,
    // not shown again.
    harness.call([&] { SendMessage(faulty, kFail, 0, 0); });
    harness.call([&] { PostMessage(faulty, kFail, 0, 0); });
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].caption, "Program Error");
    EXPECT_EQ(script.seen()[0].icon, platform::dialogs::BoxIcon::Stop);

    // USER goes on as before: the window answers, no send is left open.
    LRESULT answer = 0;
    BOOL inSend = TRUE;
    harness.call([&] {
        answer = SendMessage(faulty, kAnswer, 0, 0);
        inSend = InSendMessage();
    });
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(inSend);
    EXPECT_TRUE(harness.programRunning());
    EXPECT_TRUE(IsWindow(faulty));

    // A window whose WM_CREATE throws is not made; out of memory has a box
    // of its own.
    HWND unmade = faulty;
    // The handle starts out as the valid faulty window, so a null afterwards can only come from
    // CreateWindow.
    harness.call([&] { unmade = CreateWindow("Unmade", "Unmade", WS_OVERLAPPED, 0, 0, 80, 32, 0, 0, 0, nullptr); });
    EXPECT_FALSE(unmade);
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_NE(script.seen()[1].text.find("Out of memory."), std::string::npos) << script.seen()[1].text;

    std::string log = sessionLog();
    // Three entries are expected: two sends and one post of kFail. The first search wants the
    // whole text with the message number; later ones start at at + 1, past the start of the entry
    // just counted.
    std::size_t named = 0;
    for (auto at = log.find("\"Faulty\" failed on message 0x0401: the record ran past its end");
         at != std::string::npos; at = log.find("\"Faulty\" failed", at + 1))
        ++named;
    EXPECT_EQ(named, 3u) << log;
    EXPECT_NE(log.find("\"Unmade\" failed on message 0x0001"), std::string::npos) << log;

    harness.stop();
    EXPECT_TRUE(harness.exitCode());
}

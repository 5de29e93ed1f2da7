// The help viewer program through the headless front-end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/prefix.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/help/help_request.h"
#include "platform/help/viewer/viewer.h"
#include "platform/user/window_support.h"
#include "tests/support/test_prefix.h"

namespace platform::help {
namespace {

namespace fs = std::filesystem;
using headless::BoxScript;
using headless::Harness;

const char* const Manual = "@help Test Manual\n"
                           "@topic intro Introduction\n"
                           "First see [[keys]], then [[mouse|the mouse]].\n"
                           "@topic keys Keys\n"
                           "Back to [[intro]].\n"
                           "@topic mouse Mouse\n"
                           "Click anything.\n";

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefix.emplace("helpviewer");
        m_dir = m_prefix->root();
        fs::create_directories(m_prefix->prefix());
        write("manual.hlp", Manual);
    }
    void TearDown() override { m_prefix.reset(); }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }

    std::optional<TestPrefix> m_prefix;
    fs::path m_dir;
};

TEST_F(HelpViewerTest, ShowsTheIndexOpensTopicsFollowsLinksAndCloses) {
    Harness harness({80, 30});
    harness.start(WinMain, ProgramResources(), (m_dir / "manual.hlp").string(), SW_SHOWNORMAL, "WINHELP");
    HWND main = harness.findWindow("Test Manual");
    ASSERT_TRUE(main) << harness.text();
    HWND list = harness.findControl(main, IDC_HELP_LIST);
    EXPECT_EQ(harness.listItems(list), (std::vector<std::string>{"Introduction", "Keys", "Mouse"}));
    EXPECT_EQ(harness.focus(), list);

    harness.key(VK_DOWN);
    harness.key(VK_RETURN);
    EXPECT_TRUE(harness.contains("Back to Introduction.")) << harness.text();
    EXPECT_FALSE(harness.contains("Mouse"));

    // Tab chooses the link, Enter follows it; the links show their titles.
    harness.key(VK_TAB);
    harness.key(VK_RETURN);
    EXPECT_TRUE(harness.contains("First see Keys, then the mouse.")) << harness.text();

    // A click on a link follows it.
    auto at = harness.find("the mouse");
    ASSERT_TRUE(at);
    harness.click(at->first + 4, at->second);
    EXPECT_TRUE(harness.contains("Click anything.")) << harness.text();

    harness.key(VK_BACK);
    EXPECT_TRUE(harness.contains("First see Keys")) << harness.text();
    harness.key('I', ModAlt);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(harness.listSelection(list), (std::vector<int>{0}));

    // The viewer follows the terminal's size.
    RECT before;
    GetWindowRect(list, &before);
    harness.resize({100, 40});
    RECT after;
    GetWindowRect(list, &after);
    EXPECT_EQ((after.right - after.left) - (before.right - before.left), 20 * 8);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 10 * 16);

    harness.key(VK_ESCAPE);
    EXPECT_FALSE(harness.programRunning());
    EXPECT_EQ(harness.exitCode(), std::optional<int>(0));
}

TEST_F(HelpViewerTest, AMissingOrMalformedFileIsReportedByName) {
    struct Case {
        std::string file;
        std::string message;
    };
    const std::string broken = write("broken.hlp", "@help Broken\n@topic a A\nsee [[nowhere]]\n");
    const Case cases[] = {
        {(m_dir / "none.hlp").string(),
         "Cannot show the help file " + (m_dir / "none.hlp").string() + ": the file does not exist."},
        {"C:\\WINDOWS\\NONE.HLP", "Cannot show the help file C:\\WINDOWS\\NONE.HLP: the file does not exist."},
        {broken, "Cannot show the help file " + broken
                     + ": line 3: a link leads to \"nowhere\", which is no topic of the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BoxScript script;
        script.whenBox("Help", "OK");
        Harness harness({80, 30});
        harness.start(WinMain, ProgramResources(), c.file, SW_SHOWNORMAL, "WINHELP");
        harness.call([&script] { setWaitHook([&script] { script.onWait(); }); });
        harness.runUntilIdle();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, c.message);
        EXPECT_FALSE(harness.programRunning());
    }
}

TEST_F(HelpViewerTest, ARequestOfAnotherProgramShowsItsFileAndIndex) {
    std::string other = write("other.hlp", "@help Other Manual\n@topic one One\ntext\n@topic two Two\ntext\n");
    Harness harness({80, 30});
    harness.start(WinMain, ProgramResources(), (m_dir / "manual.hlp").string(), SW_SHOWNORMAL, "WINHELP");
    HWND main = harness.findWindow("Test Manual");
    ASSERT_TRUE(main);
    harness.key(VK_RETURN);
    EXPECT_TRUE(harness.contains("First see Keys"));

    ASSERT_TRUE(writeRequest(requestPath(), HelpRequest{HelpRequest::Kind::Index, other}));
    harness.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(harness.windowText(main), "Other Manual");
    HWND list = harness.findControl(main, IDC_HELP_LIST);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(harness.listItems(list), (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(fs::exists(requestPath()));

    ASSERT_TRUE(writeRequest(requestPath(), HelpRequest{HelpRequest::Kind::Quit, {}}));
    harness.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(harness.programRunning());
}

}  // namespace
}  // namespace platform::help

// The terminal front-end end to end: the demo program in a real tmux, driven
// with send-keys and SGR mouse reports, read back with capture-pane.
#include "tests/e2e/tmux_session.h"

#include "platform/api.h"
#include "platform/headless/harness.h"
#include "platform/term/input_decoder.h"
#include "platform/term/windows1252.h"
#include "platform/user/front_end.h"
#include "platform/user/resources.h"

#include <gtest/gtest.h>

#include <regex>

namespace e2e {
namespace {

std::filesystem::path demoProgram() { return buildDirectory() / "tests" / "programs" / "term_demo"; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a text stands on the screen: 0-based column and row, or nullopt.
std::optional<std::pair<int, int>> locate(const std::string& screen, const std::string& text) {
    std::istringstream in(screen);
    int row = 0;
    for (std::string line; std::getline(in, line); ++row) {
        auto at = line.find(text);
        if (at == std::string::npos)
            continue;
        int col = 0;
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                ++col;
        return std::pair{col, row};
    }
    return std::nullopt;
}

// The demo in a pane of its own, inside a small shell wrapper that records
// the terminal's line settings before and after the run, prints the exit
// status, and then keeps the pane open with cat, so that what the terminal
// does after the program can be seen too.
class DemoRun {
public:
    // `environment` goes before the program's name: "TERM=screen COLORTERM=".
    explicit DemoRun(const std::string& arguments = "", TmuxSession::Options options = {},
                     const std::string& environment = "") {
        options.env["PALVERN_PREFIX"] = (m_dir.path() / "prefix").string();
        options.env["HOME"] = m_dir.path().string();
        std::string dir = m_dir.path().string();
        std::string command = "cd '" + dir + "'; stty -g > '" + dir + "/before'; " + environment + " '"
                              + demoProgram().string() + "' " + arguments + "; echo \"exit $?\"; stty -g > '" + dir
                              + "/after'; exec cat";
        m_session = std::make_unique<TmuxSession>(command, options);
    }

    TmuxSession& tmux() { return *m_session; }
    const std::filesystem::path& directory() const { return m_dir.path(); }

    // The demo's own process, below the wrapper shell.
    pid_t programPid() const {
        pid_t pid = 0;
        pollUntil([&] {
            auto children = childrenOf(m_session->panePid());
            if (!children.empty())
                pid = children.front();
            return pid != 0;
        });
        return pid;
    }

    std::string lineSettingsBefore() const { return readFile(m_dir.path() / "before"); }
    std::string lineSettingsAfter() const { return readFile(m_dir.path() / "after"); }

private:
    TempDir m_dir;
    std::unique_ptr<TmuxSession> m_session;
};

class TerminalEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
        ASSERT_TRUE(std::filesystem::exists(demoProgram())) << demoProgram() << " is not built";
    }

    // Starts the demo and waits for its first frame.
    static void waitReady(DemoRun& demo) {
        ASSERT_TRUE(demo.tmux().started());
        ASSERT_TRUE(demo.tmux().waitForText("Ready")) << demo.tmux().capture();
        // Shift+Enter and the like reach the program only once it has asked
        // for extended keys, which it does before its first frame.
    }

    static void expectStatus(TmuxSession& tmux, const std::string& status) {
        EXPECT_TRUE(tmux.waitForText(status)) << "waiting for \"" << status << "\" in\n" << tmux.capture();
    }

    // The terminal is as it was before the program: main screen, no mouse
    // reports, the cursor shown, the line settings of before, and extended
    // key reports off (tmux then sends Shift+Enter as a plain Enter).
    static void expectTerminalRestored(DemoRun& demo) {
        TmuxSession& tmux = demo.tmux();
        EXPECT_EQ(tmux.display("#{alternate_on}"), "0");
        EXPECT_EQ(tmux.display("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
        EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
        ASSERT_TRUE(
            tmux.waitFor([&](const std::string&) { return std::filesystem::exists(demo.directory() / "after"); }));
        EXPECT_TRUE(tmux.waitFor([&](const std::string&) { return !demo.lineSettingsAfter().empty(); }));
        EXPECT_EQ(demo.lineSettingsAfter(), demo.lineSettingsBefore());

        tmux.sendKeys({"S-Enter"});
        tmux.sendKeys({"-l", "typed-after"});
        tmux.sendKeys({"Enter"});
        EXPECT_TRUE(tmux.waitForText("typed-after")) << tmux.capture();
        EXPECT_EQ(tmux.capture().find("13;2u"), std::string::npos) << tmux.capture();
    }
};

TEST_F(TerminalEndToEnd, KeysReachTheFocusedControls) {
    DemoRun demo;
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();

    // Typed UTF-8 arrives as Windows-1252 and shows as the same characters.
    tmux.sendBytes("Grüße €5");
    EXPECT_TRUE(tmux.waitForText("Grüße €5")) << tmux.capture();
    // A character Windows-1252 cannot hold is refused; the next one is typed.
    tmux.sendBytes("Я!");
    EXPECT_TRUE(tmux.waitForText("Grüße €5!")) << tmux.capture();

    tmux.sendKeys({"Tab"});  // to the list box
    tmux.sendKeys({"Down"});
    expectStatus(tmux, "List: Item 0");
    tmux.sendKeys({"S-Enter"});
    expectStatus(tmux, "Key: Shift+Enter");
    tmux.sendKeys({"C-S-d"});
    expectStatus(tmux, "Key: Ctrl+Shift+D");
    tmux.sendKeys({"F5"});
    expectStatus(tmux, "Key: F5");
    tmux.sendKeys({"S-F12"});
    expectStatus(tmux, "Key: Shift+F12");
    // The fallbacks for terminals without extended keys.
    tmux.sendKeys({"M-Enter"});
    expectStatus(tmux, "Key: Shift+Enter");
    tmux.sendKeys({"M-S-x"});
    expectStatus(tmux, "Key: Ctrl+Shift+X");

    tmux.sendKeys({"Tab"});  // to the check box
    tmux.sendKeys({"Space"});
    expectStatus(tmux, "Bold: on");

    // Enter presses the default button, which opens the modal dialog; Esc
    // cancels it.
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(tmux.waitForText("Options")) << tmux.capture();
    tmux.sendKeys({"Escape"});
    expectStatus(tmux, "Dialog: Cancel");
    EXPECT_EQ(tmux.capture().find("Options"), std::string::npos);

    // In the dialog: Space ticks its check box, Enter chooses OK.
    tmux.sendKeys({"M-d"});
    EXPECT_TRUE(tmux.waitForText("Options")) << tmux.capture();
    tmux.sendKeys({"Space"});
    tmux.sendKeys({"Enter"});
    expectStatus(tmux, "Dialog: OK, loud on");
}

TEST_F(TerminalEndToEnd, CopyAndPasteGoThroughTheTmuxPasteBuffers) {
    DemoRun demo;
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    tmux.sendBytes("Grüße €5");
    ASSERT_TRUE(tmux.waitForText("Grüße €5")) << tmux.capture();

    tmux.sendKeys({"Home", "S-End", "C-c"});
    EXPECT_TRUE(pollUntil([&] {
        return tmux.tmux({"save-buffer", "-"}).output == "Grüße €5";
    })) << tmux.tmux({"save-buffer", "-"}).output;

    ASSERT_EQ(tmux.tmux({"set-buffer", "--", " ½│"}).status, 0);
    tmux.sendKeys({"End", "C-v"});
    EXPECT_TRUE(tmux.waitForText("Grüße €5 ½|")) << tmux.capture();
}

TEST_F(TerminalEndToEnd, MouseReachesTheControlUnderIt) {
    DemoRun demo;
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();

    auto screen = tmux.capture();
    auto item = locate(screen, "Item 05");
    ASSERT_TRUE(item) << screen;
    tmux.click(item->first + 2, item->second);
    expectStatus(tmux, "List: Item 05");
    // A double-click on the next line: two clicks in one write, so that a
    // slow machine cannot part them.
    std::string press = "\x1b[<0;" + std::to_string(item->first + 3) + ";" + std::to_string(item->second + 2);
    tmux.sendBytes(press + "M" + press + "m" + press + "M" + press + "m");
    expectStatus(tmux, "Open: Item 06");

    // The wheel scrolls the list box: later items come into view.
    ASSERT_EQ(screen.find("Item 20"), std::string::npos) << screen;
    for (int i = 0; i < 6; ++i)
        tmux.mouse(65, item->first + 2, item->second);
    EXPECT_TRUE(tmux.waitForText("Item 20")) << tmux.capture();

    auto bold = locate(tmux.capture(), "Bold");
    ASSERT_TRUE(bold);
    tmux.click(bold->first, bold->second);
    expectStatus(tmux, "Bold: on");

    // A right click with Shift and Ctrl on the window's background arrives at
    // the pixel centre of its cell, in client coordinates.
    auto status = locate(tmux.capture(), "Bold: on");
    ASSERT_TRUE(status);
    int col = 50, row = status->second - 2;
    tmux.click(col, row, 2 + 4 + 16);
    // The client area starts one cell right of and one row below the
    // window's corner, which is the screen's corner.
    expectStatus(tmux, "Right: " + std::to_string((col - 1) * 8 + 4) + "," + std::to_string((row - 1) * 16 + 8)
                           + " shift ctrl");

    auto button = locate(tmux.capture(), "Dialog...");
    ASSERT_TRUE(button);
    tmux.click(button->first + 1, button->second);
    ASSERT_TRUE(tmux.waitForText("Options")) << tmux.capture();
    auto cancel = locate(tmux.capture(), "Cancel");
    ASSERT_TRUE(cancel);
    tmux.click(cancel->first + 1, cancel->second);
    expectStatus(tmux, "Dialog: Cancel");
}

TEST_F(TerminalEndToEnd, ResizeRelaysTheScreenAndSmallTerminalsPan) {
    DemoRun demo;
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    auto before = locate(tmux.capture(), "Terminal Demo");
    ASSERT_TRUE(before);

    // Larger: the screen grows, the window keeps its place.
    tmux.resize(130, 45);
    EXPECT_TRUE(tmux.waitFor([](const std::string& screen) {
        std::istringstream in(screen);
        int rows = 0;
        for (std::string line; std::getline(in, line);)
            ++rows;
        return rows == 45;
    }));
    tmux.sendKeys({"Tab", "Down"});
    expectStatus(tmux, "List: Item 0");
    EXPECT_EQ(locate(tmux.capture(), "Terminal Demo"), before);

    // Smaller than the window: the view shows the part with the focus, and
    // Alt+Shift+arrows pan it.
    tmux.resize(50, 16);
    tmux.sendKeys({"S-Tab"});  // back to the edit field at the top
    EXPECT_TRUE(tmux.waitForText("Name:")) << tmux.capture();
    auto name = locate(tmux.capture(), "Name:");
    ASSERT_TRUE(name);
    // tmux tells the program of the new size a little later, on a timer of
    // its own; a pan key read before that finds nothing to pan over. Press
    // it until the view moves.
    auto panned = [&](const std::string& screen) {
        auto moved = locate(screen, "Name:");
        return !moved || moved->first < name->first;
    };
    bool moved = false;
    for (int press = 0; press < 20 && !moved; ++press) {
        tmux.sendKeys({"M-S-Right"});
        moved = tmux.waitFor(panned, 500ms);
    }
    EXPECT_TRUE(moved) << tmux.capture();
    tmux.sendKeys({"M-S-Left"});
    EXPECT_TRUE(tmux.waitFor([&](const std::string& screen) { return locate(screen, "Name:") == name; }))
        << tmux.capture();
}

TEST_F(TerminalEndToEnd, TerminalIsRestoredAfterANormalExit) {
    DemoRun demo;
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    EXPECT_EQ(tmux.display("#{alternate_on}"), "1");
    EXPECT_EQ(tmux.display("#{mouse_sgr_flag}"), "1");

    tmux.sendKeys({"M-q"});  // the Quit button's mnemonic
    ASSERT_TRUE(tmux.waitForText("exit 0")) << tmux.capture();
    expectTerminalRestored(demo);
}

TEST_F(TerminalEndToEnd, TerminalIsRestoredAfterSigterm) {
    DemoRun demo;
    waitReady(demo);
    pid_t pid = demo.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(demo.tmux().waitForText("exit 143")) << demo.tmux().capture();
    expectTerminalRestored(demo);
}

// Outside tmux a program started in the foreground gets the terminal in its
// normal modes, and the screen comes back when it ends.
TEST_F(TerminalEndToEnd, ForegroundProgramGetsTheTerminalAndTheScreenComesBack) {
    DemoRun demo("", {}, "env -u TMUX -u TMUX_PANE");
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    tmux.sendKeys({"M-r"});  // the Run button: a shell that prints a line and reads one
    ASSERT_TRUE(tmux.waitForText("child-ran")) << tmux.capture();
    EXPECT_EQ(tmux.display("#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}#{cursor_flag}"), "0001");
    EXPECT_EQ(tmux.capture().find("Terminal Demo"), std::string::npos) << tmux.capture();

    tmux.sendKeys({"Enter"});
    expectStatus(tmux, "Run: started");
    EXPECT_TRUE(tmux.waitForText("Terminal Demo")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForDisplay("#{alternate_on}#{mouse_sgr_flag}", "11"));
    tmux.sendKeys({"Tab", "S-Enter"});
    expectStatus(tmux, "Key: Shift+Enter");
}

// The colours reach the terminal in the depth it can show: 24-bit where
// COLORTERM says so, else 256 or 8 by the terminfo entry of TERM.
TEST_F(TerminalEndToEnd, ColourDepthFollowsTheTerminal) {
    struct Case {
        const char* environment;
        const char* present;  // a pattern of an SGR colour form the pane must hold
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"COLORTERM=truecolor TERM=tmux-256color", "\\[48;2;\\d+;\\d+;\\d+m", {}},
        {"COLORTERM= TERM=tmux-256color", "\\[48;5;\\d+m", {";2;"}},
        {"COLORTERM= TERM=screen", "\\[4[0-7]m", {";2;", "[48;5;"}},
    };
    for (const auto& c : cases) {
        DemoRun demo("", {}, c.environment);
        waitReady(demo);
        std::string colours = demo.tmux().captureWithColours();
        EXPECT_TRUE(std::regex_search(colours, std::regex(c.present))) << c.environment;
        for (const auto& form : c.absent)
            EXPECT_EQ(colours.find(form), std::string::npos) << c.environment << ": " << form;
    }
}

// Idle with a one-second timer that rewrites one static control: each tick
// writes only the cells of that control that changed.
TEST_F(TerminalEndToEnd, IdleTimerWritesOnlyTheChangedCells) {
    DemoRun demo("/TICK");
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    ASSERT_TRUE(tmux.waitForText("Tick 1")) << tmux.capture();
    auto tick = locate(tmux.capture(), "Tick ");
    ASSERT_TRUE(tick);

    auto log = demo.directory() / "output";
    tmux.tmux({"pipe-pane", "-t", "S", "-o", "cat >> '" + log.string() + "'"});
    ASSERT_TRUE(tmux.waitForText("Tick 3")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Tick 5", 15s)) << tmux.capture();
    tmux.tmux({"pipe-pane", "-t", "S"});
    std::string bytes = readFile(log);

    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 5u * 40u) << "at most 40 bytes for each of the four or five ticks";
    // Every cell written is on the tick's row, from its first column on; the
    // other cursor moves only put the caret back.
    std::string cells = std::regex_replace(bytes, std::regex("\x1b\\[[0-9;]*m|\x1b\\[\\?25[hl]"), "");
    std::regex write("\x1b\\[(\\d+);(\\d+)H([^\x1b]+)");
    int moves = 0;
    for (std::sregex_iterator it(cells.begin(), cells.end(), write), end; it != end; ++it, ++moves) {
        EXPECT_EQ(std::stoi((*it)[1]) - 1, tick->second) << (*it)[3];
        EXPECT_GE(std::stoi((*it)[2]) - 1, tick->first) << (*it)[3];
    }
    EXPECT_GE(moves, 1);
}

// The screen's rows as the terminal shows them: Windows-1252 bytes as their
// characters, trailing blanks dropped as capture-pane drops them.
std::string textOf(const platform::CellScreen& screen) {
    std::string text;
    for (int row = 0; row < screen.size().rows; ++row) {
        std::string line;
        for (int col = 0; col < screen.size().cols; ++col)
            platform::term::appendUtf8(line, platform::term::windows1252ToDisplay(screen.at(col, row).ch));
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::string trimmedLines(const std::string& capture) {
    std::string text;
    std::istringstream in(capture);
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// The same bytes sent to the demo in tmux, and decoded into events for the
// demo on the headless front-end, give the same screen, after start-up and
// after every group.
TEST_F(TerminalEndToEnd, TerminalShowsWhatTheScreenHolds) {
    const std::vector<std::string> groups = {
        "Hello, Jos\xc3\xa9",            // typed text with an accented letter
        "\t\x1b[B\x1b[B\x1b[B",          // Tab to the list, three times Down
        "\x1b[<0;6;11M\x1b[<0;6;11m",    // a click on a line of the list
        "\x1b[<65;6;11M\x1b[<65;6;11M",  // the wheel, twice
        "\t ",                           // Tab to the check box, Space
        "\r",                            // Enter: the default button opens the dialog
        " ",                             // Space ticks the dialog's check box
        "\r",                            // Enter: OK
    };
    const platform::CellSize size{100, 35};

    // The headless front-end gets the events the terminal's decoder makes of
    // the same bytes, each group a little later than the one before.
    std::vector<std::string> expected;
    {
        platform::headless::Harness harness(size);
        harness.start(WinMain, ProgramResources(), "", SW_SHOWNORMAL, "TERM_DEMO");
        expected.push_back(textOf(harness.frontEnd().presented()));
        platform::term::InputDecoder decoder;
        auto when = platform::Clock::time_point{} + std::chrono::hours(1);
        for (const auto& group : groups) {
            when += std::chrono::milliseconds(100);
            auto decoded = decoder.feed(group, when);
            auto rest = decoder.expire(when + platform::term::InputDecoder::kSequenceWait);
            decoded.insert(decoded.end(), rest.begin(), rest.end());
            for (const auto& input : decoded) {
                if (auto* key = std::get_if<platform::KeyEvent>(&input))
                    harness.queue(*key);
                else if (auto* mouse = std::get_if<platform::MouseEvent>(&input))
                    harness.queue(*mouse);
            }
            harness.runUntilIdle();
            expected.push_back(textOf(harness.frontEnd().presented()));
        }
        harness.stop();
    }
    ASSERT_EQ(expected.size(), groups.size() + 1);

    TmuxSession::Options options;
    options.cols = size.cols;
    options.rows = size.rows;
    DemoRun demo("", options);
    waitReady(demo);
    TmuxSession& tmux = demo.tmux();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0)
            tmux.sendBytes(groups[i - 1]);
        bool same = tmux.waitFor([&](const std::string& capture) { return trimmedLines(capture) == expected[i]; });
        EXPECT_TRUE(same) << "after group " << i << "\n--- terminal:\n"
                          << trimmedLines(tmux.capture()) << "--- screen:\n"
                          << expected[i];
        if (!same)
            break;
    }
}

}  // namespace
}  // namespace e2e

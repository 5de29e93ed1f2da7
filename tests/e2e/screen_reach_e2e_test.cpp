// PALVERN in a terminal of 80 x 24, smaller than the 80 x 30 screen it is
// given, with the window position that POSITION saved on a 100 x 35 one:
// Alt+Shift+arrows bring every control of the main window into view, and
// Down highlights every entry of every menu, each whole on the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The pane's rows as cells: each one character (its UTF-8 bytes) and whether
// it has the highlight's background, read from capture-pane -e.
struct Row {
    std::vector<std::string> chars;
    std::vector<bool> highlighted;
};

std::vector<Row> styledRows(const std::string& capture) {
    // The highlight's colour (COLOR_HIGHLIGHT) in 24-bit form.
    const std::vector<int> highlight{0, 0, 128};
    std::vector<Row> rows(1);
    std::vector<int> background;
    for (std::size_t i = 0; i < capture.size();) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos)
                break;
            if (capture[end] == 'm') {
                std::vector<int> params;
                std::string field;
                for (std::size_t k = i + 2; k <= end; ++k) {
                    if (capture[k] == ';' || k == end) {
                        params.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
                        field.clear();
                    } else {
                        field += capture[k];
                    }
                }
                for (std::size_t k = 0; k < params.size(); ++k) {
                    int p = params[k];
                    if (p == 0 || p == 49) {
                        background.clear();
                    } else if ((p == 38 || p == 48) && k + 4 < params.size() && params[k + 1] == 2) {
                        if (p == 48)
                            background = {params[k + 2], params[k + 3], params[k + 4]};
                        k += 4;
                    } else if ((p == 38 || p == 48) && k + 1 < params.size() && params[k + 1] == 5) {
                        if (p == 48)
                            background = {-1};
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        rows.back().chars.push_back(capture.substr(i, length));
        rows.back().highlighted.push_back(background == highlight);
        i += length;
    }
    return rows;
}

// The texts drawn in the highlight's colours, one for each run of such cells,
// without the blanks round them.
std::vector<std::string> highlightedTexts(const std::string& capture) {
    std::vector<std::string> texts;
    for (const Row& row : styledRows(capture)) {
        std::string run;
        for (std::size_t i = 0; i <= row.chars.size(); ++i) {
            if (i < row.chars.size() && row.highlighted[i]) {
                run += row.chars[i];
                continue;
            }
            run.erase(0, run.find_first_not_of(' '));
            run.erase(run.find_last_not_of(' ') + 1);
            if (!run.empty())
                texts.push_back(run);
            run.clear();
        }
    }
    return texts;
}

struct MenuText {
    std::string title;
    std::vector<std::string> entries;  // those that can be chosen, as shown
};

std::string shown(const std::string& marked) {
    std::string out;
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (marked[i] != '&')
            out += marked[i];
    return out;
}

// The menus of a settings file's [ITEMS] section, as a person sees them:
// headings ("$") and nameless entries left out, the prefix characters dropped.
std::vector<MenuText> menusOf(const std::string& settings) {
    std::vector<MenuText> menus;
    std::istringstream in(settings);
    bool items = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[ITEMS]", 0) == 0) {
            items = true;
            continue;
        }
        if (!items)
            continue;
        if (line.rfind("[", 0) == 0)
            break;
        auto open = line.find('{'), close = line.find('}');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string name = line.substr(open + 1, close - open - 1);
        if (line.rfind("ITEM", 0) == 0) {
            menus.push_back({shown(name), {}});
            continue;
        }
        if (menus.empty() || name.find('$') != std::string::npos)
            continue;
        name.erase(0, name.find_first_not_of("-+"));
        if (!name.empty())
            menus.back().entries.push_back(shown(name));
    }
    return menus;
}

class ScreenReachEndToEnd : public PalvernSession {
protected:
    // Starts Palvern in a terminal of the given size and waits for its list.
    void start(int cols = 80, int rows = 24) {
        const fs::path docs = home() / "docs";
        fs::create_directories(docs);
        std::ofstream(docs / "notes.txt") << "some notes\n";

        // The default settings, with the position POSITION saves on a 100 x 35
        // terminal for a centred window, in the start size rather than filling
        // the terminal.
        std::ifstream defaults(fs::path(PALVERN_SOURCE_DIR) / "resources" / "defaults" / "PALVERN.INI");
        std::stringstream text;
        text << defaults.rdbuf();
        m_settings = text.str();
        for (auto [from, to] : {std::pair<std::string, std::string>{"\nStartX=0\n", "\nStartX=96\n"},
                                {"\nStartY=0\n", "\nStartY=64\n"},
                                {"\nMaximized=1\n", "\nMaximized=0\n"}}) {
            auto at = m_settings.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            m_settings.replace(at, from.size(), to);
        }
        writeSettings(m_settings);

        TmuxSession::Options options = this->options();
        options.cols = cols;
        options.rows = rows;
        options.env["COLORTERM"] = "truecolor";
        PalvernSession::start(docs, options);
    }

    std::string m_settings;
};

bool lineEndsWith(const std::string& screen, char last) {
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty() && line.back() == last)
            return true;
    }
    return false;
}

TEST_F(ScreenReachEndToEnd, PanKeysReachEveryControlOfTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (HasFatalFailure())
        return;
    // What the main window shows, from its caption to its status line and
    // from the key column to the scroll bar: each must be seen in one of the
    // views that Alt+Shift+arrows lead to.
    const std::vector<std::string> wanted{"Palvern 2.10a [ROOT]",
                                          "Programs",
                                          "Help",
                                          "<F1 >",
                                          "<F6 >",
                                          "<F12>",
                                          "<Esc>",
                                          "Command Line",
                                          "H:\\docs",
                                          "notes.txt",
                                          "....A",
                                          "Date",
                                          "Time",
                                          "RAM",
                                          "Disk",
                                          "totalling"};
    std::set<std::string> seen;
    bool up = false, down = false;
    auto look = [&](const std::string& screen) {
        for (const auto& text : wanted)
            if (screen.find(text) != std::string::npos)
                seen.insert(text);
        up = up || lineEndsWith(screen, '^');
        down = down || lineEndsWith(screen, 'v');
    };
    look(tmux().capture());

    tmux().sendKeys({"M-S-Up", "M-S-Up", "M-S-Left", "M-S-Left"});
    ASSERT_TRUE(tmux().waitForText("Palvern 2.10a [ROOT]")) << tmux().capture();
    const std::string top = tmux().capture();
    look(top);

    tmux().sendKeys({"M-S-Down", "M-S-Down", "M-S-Right", "M-S-Right"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("[ROOT]") == std::string::npos; }))
        << "the view moves down\n"
        << tmux().capture();
    const std::string bottom = tmux().capture();
    look(bottom);
    // Below the status line there is still the window's bottom edge.
    auto lines = tmux().lines();
    auto status = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("totalling") != std::string::npos; });
    ASSERT_NE(status, lines.end()) << bottom;
    EXPECT_LT(status - lines.begin() + 1, 24) << bottom;

    for (const auto& text : wanted)
        EXPECT_TRUE(seen.count(text)) << text << " never in view; top:\n" << top << "bottom:\n" << bottom;
    EXPECT_TRUE(up && down) << "both ends of the scroll bar";
}

TEST_F(ScreenReachEndToEnd, EveryMenuEntryIsHighlightedOnTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (HasFatalFailure())
        return;
    const std::vector<MenuText> menus = menusOf(m_settings);
    ASSERT_GE(menus.size(), 2u);
    auto highlightedEntry = [&](const MenuText& menu) -> std::string {
        for (const auto& text : highlightedTexts(tmux().captureWithColours()))
            if (std::find(menu.entries.begin(), menu.entries.end(), text) != menu.entries.end())
                return text;
        return {};
    };
    auto barHighlighted = [&](const std::string& title) {
        auto texts = highlightedTexts(tmux().captureWithColours());
        return std::find(texts.begin(), texts.end(), title) != texts.end();
    };

    tmux().sendKeys({"M-p"});  // the first menu's letter
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const MenuText& menu = menus[m];
        SCOPED_TRACE(menu.title);
        if (m > 0) {
            // Back to the bar, to its next item, and open it.
            tmux().sendKeys({"Escape"});
            ASSERT_TRUE(pollUntil([&] { return highlightedEntry(menus[m - 1]).empty(); })) << tmux().capture();
            tmux().sendKeys({"Right"});
            ASSERT_TRUE(pollUntil([&] { return barHighlighted(menu.title); })) << tmux().capture();
            tmux().sendKeys({"Down"});
        }
        std::string current;
        ASSERT_TRUE(pollUntil([&] { return !(current = highlightedEntry(menu)).empty(); })) << tmux().capture();
        std::set<std::string> seen{current};
        for (std::size_t step = 1; step < menu.entries.size(); ++step) {
            tmux().sendKeys({"Down"});
            std::string previous = current;
            ASSERT_TRUE(pollUntil([&] {
                current = highlightedEntry(menu);
                return !current.empty() && current != previous;
            })) << "after "
                << previous << "\n"
                << tmux().capture();
            seen.insert(current);
        }
        std::set<std::string> expected(menu.entries.begin(), menu.entries.end());
        EXPECT_EQ(seen, expected) << tmux().capture();
    }
    tmux().sendKeys({"Escape"});
    tmux().sendKeys({"Escape"});
}

// A terminal that shrinks under the window leaves it where it stood, past
// the new screen's right edge: the view follows the file list there, and
// the pan keys move away from its far side and back.
TEST_F(ScreenReachEndToEnd, AWindowLeftPastTheEdgeOfAShrunkTerminalIsInReach) {
    ASSERT_NO_FATAL_FAILURE(start(100, 35));
    if (HasFatalFailure())
        return;
    auto farSide = [](const std::string& s) { return s.find("....A") != std::string::npos && lineEndsWith(s, '^'); };
    ASSERT_TRUE(tmux().waitFor(farSide)) << tmux().capture();
    tmux().resize(80, 24);
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return std::count(s.begin(), s.end(), '\n') == 24; }))
        << tmux().capture();
    EXPECT_TRUE(tmux().waitFor(farSide)) << "followed the list\n" << tmux().capture();
    tmux().sendKeys({"M-S-Left", "M-S-Left"});
    EXPECT_TRUE(tmux().waitFor([&](const std::string& s) { return !farSide(s); })) << tmux().capture();
    tmux().sendKeys({"M-S-Right", "M-S-Right"});
    EXPECT_TRUE(tmux().waitFor(farSide)) << "panned back\n" << tmux().capture();
}

}  // namespace
}  // namespace e2e

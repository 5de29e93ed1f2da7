#include "platform/term/screen_writer.h"

#include "platform/term/windows1252.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/gdi/text_cells.h"
#include "platform/kernel/display_text.h"

namespace platform::term {
namespace {

using namespace std::string_literals;

// Just enough of a terminal to read the writer's bytes back: cursor
// positioning, SGR, cursor visibility and UTF-8 text.
class MiniTerminal {
public:
    explicit MiniTerminal(CellSize size) : m_size(size), m_text(size.rows, std::u32string(size.cols, U'?')) {}

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
                std::size_t j = i + 2;
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e))
                    ++j;
                ASSERT_LT(j, bytes.size());
                std::string params = bytes.substr(i + 2, j - i - 2);
                char final = bytes[j];
                if (final == 'H') {
                    auto semi = params.find(';');
                    m_row = std::stoi(params.substr(0, semi)) - 1;
                    m_col = std::stoi(params.substr(semi + 1)) - 1;
                } else if (final == 'm') {
                    m_pen = params;
                    ++m_penChanges;
                } else if (params == "?25" && (final == 'h' || final == 'l')) {
                    m_cursorVisible = final == 'h';
                }
                i = j + 1;
                continue;
            }
            // One UTF-8 character.
            auto lead = static_cast<unsigned char>(bytes[i]);
            std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            i += length;
            // As a terminal does: a combining mark joins the cell before, a
            // wide character takes two cells, and writing over either half
            // of a wide character blanks its other half.
            const int width = kernel::characterWidth(cp);
            if (width == 0) {
                ASSERT_GT(m_col, 0);
                m_marks[{m_col - 1, m_row}] += cp;
                continue;
            }
            ASSERT_TRUE(m_row >= 0 && m_row < m_size.rows && m_col >= 0 && m_col + width <= m_size.cols)
                << "write outside the terminal at " << m_col << "," << m_row;
            for (int c = m_col; c < m_col + width; ++c)
                breakWide(c);
            m_text[m_row][m_col] = cp;
            if (width == 2)
                m_text[m_row][m_col + 1] = kRightHalf;
            ++m_cellsWritten;
            m_col += width;
        }
    }

    static constexpr char32_t kRightHalf = 0;
    std::u32string marksAt(int col, int row) const {
        auto it = m_marks.find({col, row});
        return it == m_marks.end() ? std::u32string() : it->second;
    }

    std::u32string row(int r) const { return m_text[r]; }
    char32_t at(int col, int row) const { return m_text[row][col]; }
    int cellsWritten() const { return m_cellsWritten; }
    int penChanges() const { return m_penChanges; }
    std::pair<int, int> cursor() const { return {m_col, m_row}; }
    bool cursorVisible() const { return m_cursorVisible; }
    void resetCounts() { m_cellsWritten = m_penChanges = 0; }

private:
    void breakWide(int col) {
        std::u32string& line = m_text[m_row];
        m_marks.erase({col, m_row});
        if (line[col] == kRightHalf && col > 0)
            line[col - 1] = U' ';
        if (col + 1 < m_size.cols && line[col + 1] == kRightHalf)
            line[col + 1] = U' ';
    }

    CellSize m_size;
    std::vector<std::u32string> m_text;
    std::map<std::pair<int, int>, std::u32string> m_marks;
    std::string m_pen;
    int m_col = 0, m_row = 0;
    int m_cellsWritten = 0, m_penChanges = 0;
    bool m_cursorVisible = true;
};

void write(CellScreen& screen, int col, int row, std::string_view text, Rgb fg = {0, 0, 0}, Rgb bg = {255, 255, 255}) {
    for (char c : text)
        screen.set(col++, row, Cell{static_cast<std::uint8_t>(c), fg, bg, AttrNone});
}

struct Rig {
    CellScreen screen{{80, 30}};
    Viewport view;
    ScreenWriter writer{ColourDepth::Direct};
    MiniTerminal terminal{{80, 30}};

    explicit Rig(CellSize term = {80, 30}) : terminal(term) { view.setSizes(screen.size(), term); }

    std::string frame(ScreenWriter::Compare compare = ScreenWriter::Compare::ChangedCells) {
        std::string out;
        writer.render(screen, view, compare, out);
        screen.clearChanged();
        terminal.feed(out);
        return out;
    }
};

TEST(ScreenWriter, FirstFrameWritesEverythingThenOnlyChangesThenNothing) {
    Rig rig;
    write(rig.screen, 2, 1, "Hello");
    rig.frame();
    EXPECT_EQ(rig.terminal.cellsWritten(), 80 * 30);
    EXPECT_EQ(rig.terminal.row(1).substr(0, 8), U"  Hello ");

    rig.terminal.resetCounts();
    EXPECT_EQ(rig.frame(), "") << "nothing changed, nothing written";

    write(rig.screen, 3, 1, "a");
    std::string out = rig.frame();
    EXPECT_EQ(out, "\x1b[2;4Ha");
    EXPECT_EQ(rig.terminal.row(1).substr(0, 8), U"  Hallo ");

    // A cell changed and changed back before the frame is not written.
    write(rig.screen, 3, 1, "b");
    write(rig.screen, 3, 1, "a");
    rig.screen.markAllChanged();
    EXPECT_EQ(rig.frame(), "");
}

TEST(ScreenWriter, NeighbouringCellsNeedOnePositionAndPenChangesOnlyWhenColoursDo) {
    Rig rig;
    rig.frame();
    rig.terminal.resetCounts();
    write(rig.screen, 10, 5, "abc", {255, 0, 0});
    write(rig.screen, 13, 5, "de", {255, 0, 0}, {0, 0, 255});
    std::string out = rig.frame();
    EXPECT_EQ(out, "\x1b[6;11H\x1b[38;2;255;0;0mabc\x1b[48;2;0;0;255mde");
}

TEST(ScreenWriter, AttributesReset) {
    Rig rig;
    rig.frame();
    rig.screen.set(0, 0, Cell{'B', {0, 0, 0}, {255, 255, 255}, AttrBold | AttrUnderline});
    rig.screen.set(1, 0, Cell{'r', {0, 0, 0}, {255, 255, 255}, AttrReverse});
    EXPECT_EQ(rig.frame(), "\x1b[1;1H\x1b[0;1;4;38;2;0;0;0;48;2;255;255;255mB\x1b[0;7;38;2;0;0;0;48;2;255;255;255mr");
}

TEST(ScreenWriter, Windows1252BytesShowAsTheirCharacters) {
    struct Case {
        std::uint8_t byte;
        char32_t shown;
    };
    const Case cases[] = {
        {'A', U'A'},  {0xE9, U'\u00E9'}, {0x80, U'\u20AC'}, {0x93, U'\u201C'}, {0x97, U'\u2014'},
        {0xA0, U' '}, {0xAD, U'-'},      {0xFF, U'\u00FF'}, {0x81, U' '},      {0x07, U' '},
    };
    Rig rig;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        rig.screen.set(i, 0, Cell{cases[i].byte});
    rig.frame();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(rig.terminal.at(i, 0), cases[i].shown) << "byte 0x" << std::hex << int(cases[i].byte);
}

// Lays UTF-8 text on the screen as GDI does.
void writeUtf8(CellScreen& screen, int col, int row, std::string_view text) {
    gdi::layOutText(
        text, [](int) { return true; },
        [&](int at, std::size_t, const gdi::Glyph& glyph) {
            Cell cell;
            gdi::applyGlyph(cell, glyph);
            screen.set(col + at, row, cell);
        });
}

TEST(ScreenWriter, Utf8WideCharactersTakeTwoCellsAndMarksStayOnTheirLetter) {
    kernel::ScopedAnsiCodePage utf8(kernel::AnsiCodePage::Utf8);
    Rig rig;
    writeUtf8(rig.screen, 0, 0, "日本 e\xcc\x81x🙂Я\xff");
    std::string out = rig.frame();
    EXPECT_NE(out.find("e\xcc\x81x"), std::string::npos);
    // A wide character's right half reads as 0.
    EXPECT_EQ(rig.terminal.row(0).substr(0, 14), U"日\0本\0 ex🙂\0Я\\xFF"s);
    EXPECT_EQ(rig.terminal.marksAt(5, 0), U"\u0301");

    // Writing over the right half of 日 blanks its left half; over the left
    // half of 本, its right half.
    writeUtf8(rig.screen, 1, 0, "Z");
    writeUtf8(rig.screen, 2, 0, "Q");
    rig.frame();
    EXPECT_EQ(rig.terminal.row(0).substr(0, 5), U" ZQ  ");

    // A wide character moved by one cell is drawn whole in its new place.
    writeUtf8(rig.screen, 6, 1, "漢字");
    rig.frame();
    writeUtf8(rig.screen, 7, 1, "漢字");
    rig.frame();
    EXPECT_EQ(rig.terminal.row(1).substr(6, 5), U" 漢\0字\0"s);
}

TEST(ScreenWriter, Utf8WideCharacterAtTheTerminalsLastColumnShowsAsABlank) {
    kernel::ScopedAnsiCodePage utf8(kernel::AnsiCodePage::Utf8);
    Rig rig({10, 5});
    writeUtf8(rig.screen, 8, 0, "a日");
    rig.frame();
    EXPECT_EQ(rig.terminal.row(0).substr(8), U"a ");
}

TEST(ScreenWriter, CaretShownWhereTheScreenPutsItAndHiddenWithout) {
    Rig rig;
    rig.screen.setCaret(std::pair{7, 3});
    rig.frame();
    EXPECT_TRUE(rig.terminal.cursorVisible());
    EXPECT_EQ(rig.terminal.cursor(), (std::pair{7, 3}));

    // Text written elsewhere puts the cursor back at the caret.
    write(rig.screen, 20, 10, "x");
    rig.frame();
    EXPECT_EQ(rig.terminal.cursor(), (std::pair{7, 3}));
    EXPECT_EQ(rig.frame(), "");

    rig.screen.setCaret(std::nullopt);
    EXPECT_EQ(rig.frame(), "\x1b[?25l");
    EXPECT_FALSE(rig.terminal.cursorVisible());
}

TEST(ScreenWriter, SmallTerminalShowsThePartTheViewPoints) {
    Rig rig({40, 12});
    write(rig.screen, 50, 20, "far corner");
    rig.screen.setCaret(std::pair{52, 20});
    rig.frame();
    EXPECT_EQ(rig.terminal.cellsWritten(), 40 * 12);

    ASSERT_TRUE(rig.view.keepInView(CellRect{45, 15, 70, 25}, CellRect{50, 20, 60, 21}));
    rig.terminal.resetCounts();
    rig.frame(ScreenWriter::Compare::EveryCell);
    int col = 50 - rig.view.originCol(), row = 20 - rig.view.originRow();
    EXPECT_EQ(rig.terminal.row(row).substr(col, 10), U"far corner");
    EXPECT_EQ(rig.terminal.cursor(), (std::pair{52 - rig.view.originCol(), row}));
    EXPECT_LT(rig.terminal.cellsWritten(), 40 * 12) << "blank cells that stay blank are not written again";
}

TEST(Colour, DepthFollowsColortermThenTheTerminalsColours) {
    struct Case {
        const char* colorTerm;
        int colours;
        ColourDepth expected;
    };
    const Case cases[] = {
        {"truecolor", 8, ColourDepth::Direct},   {"24bit", 256, ColourDepth::Direct},
        {nullptr, 256, ColourDepth::Palette256}, {"yes", 256, ColourDepth::Palette256},
        {nullptr, 88, ColourDepth::Basic8},      {nullptr, 8, ColourDepth::Basic8},
        {nullptr, -1, ColourDepth::Basic8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourDepthFor(c.colorTerm, c.colours), c.expected)
            << (c.colorTerm ? c.colorTerm : "(unset)") << " with " << c.colours << " colours";
}

TEST(Colour, NearestColours) {
    struct Case {
        Rgb colour;
        int palette;
        int basic;
    };
    const Case cases[] = {
        {{0, 0, 0}, 16, 0},   {{255, 255, 255}, 231, 7}, {{192, 192, 192}, 250, 7}, {{128, 128, 128}, 244, 0},
        {{0, 0, 128}, 18, 4}, {{0, 128, 128}, 30, 6},    {{255, 0, 0}, 196, 1},     {{255, 255, 0}, 226, 3},
        {{0, 255, 0}, 46, 2}, {{128, 0, 128}, 90, 5},    {{30, 30, 30}, 234, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearestPaletteColour(c.colour), c.palette)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
        EXPECT_EQ(nearestBasicColour(c.colour), c.basic)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }

    std::string params;
    appendColourParameters(params, ColourDepth::Direct, {1, 2, 3}, Layer::Foreground);
    appendColourParameters(params, ColourDepth::Palette256, {0, 0, 128}, Layer::Background);
    appendColourParameters(params, ColourDepth::Basic8, {0, 0, 128}, Layer::Foreground);
    appendColourParameters(params, ColourDepth::Basic8, {0, 128, 128}, Layer::Background);
    EXPECT_EQ(params, ";38;2;1;2;3;48;5;18;34;46");
}

TEST(Viewport, FollowsTheFocusAndPansByHand) {
    Viewport view;
    view.setSizes({80, 30}, {80, 30});
    EXPECT_FALSE(view.pan(1, 1)) << "a terminal as large as the screen cannot pan";

    view.setSizes({80, 30}, {40, 20});
    EXPECT_TRUE(view.keepInView(CellRect{50, 5, 70, 15}, std::nullopt));
    EXPECT_EQ(view.originCol(), 30);
    EXPECT_EQ(view.originRow(), 0);
    // A window wider than the view: its focused control decides.
    EXPECT_TRUE(view.keepInView(CellRect{0, 0, 80, 30}, CellRect{2, 25, 10, 26}));
    EXPECT_EQ(view.originCol(), 2);
    EXPECT_EQ(view.originRow(), 6);
    EXPECT_FALSE(view.keepInView(CellRect{0, 0, 80, 30}, CellRect{2, 25, 10, 26})) << "already in view";

    EXPECT_TRUE(view.pan(1, 0));
    EXPECT_EQ(view.originCol(), 12);
    EXPECT_TRUE(view.pan(10, -10));
    EXPECT_EQ(view.originCol(), 40) << "held at the screen's edge";
    EXPECT_EQ(view.originRow(), 0);

    view.setSizes({80, 30}, {100, 40});
    EXPECT_EQ(view.originCol(), 0) << "a larger terminal shows everything";
    EXPECT_EQ(desktopSizeFor({100, 20}), (CellSize{100, 30}));
}

}  // namespace
}  // namespace platform::term

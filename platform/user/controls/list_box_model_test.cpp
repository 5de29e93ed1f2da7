#include "platform/user/controls/list_box_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace platform::controls;

namespace {

ListBoxModel filled(SelectionMode mode, int lines) {
    ListBoxModel m(mode);
    for (int i = 0; i < lines; ++i)
        m.insertString(-1, "line " + std::to_string(i));
    return m;
}

std::string selectionOf(const ListBoxModel& m) {
    std::string s;
    for (long i = 0; i < static_cast<long>(m.count()); ++i)
        s += m.getSel(i) == 1 ? '#' : '.';
    return s;
}

constexpr GestureMods kNone{};
constexpr GestureMods kShift{true, false};
constexpr GestureMods kCtrl{false, true};
constexpr GestureMods kCtrlShift{true, true};

// One row per gesture sequence and style: the selection afterwards as a
// picture of the six lines, LB_GETCURSEL and LB_GETSELCOUNT.
struct GestureCase {
    const char* name;
    SelectionMode mode;
    std::function<void(ListBoxModel&)> gestures;
    const char* selection;
    long curSel;
    long selCount;
};

const GestureCase kGestureCases[] = {
    {"single: fresh box has nothing", SelectionMode::Single, [](ListBoxModel&) {}, "......", kListError, kListError},
    {"single: click", SelectionMode::Single, [](ListBoxModel& m) { m.press(2, kNone); }, "..#...", 2, kListError},
    {"single: click then shift+click moves", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.press(4, kShift);
     },
     "....#.", 4, kListError},
    {"single: down from nothing selects the top", SelectionMode::Single,
     [](ListBoxModel& m) { m.navigate(ListNav::Down, kNone, 3); }, "#.....", 0, kListError},
    {"single: arrows move", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.navigate(ListNav::Down, kNone, 3);
         m.navigate(ListNav::Down, kNone, 3);
     },
     "...#..", 3, kListError},
    {"single: page down then end", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(0, kNone);
         m.navigate(ListNav::PageDown, kNone, 3);
     },
     "..#...", 2, kListError},
    {"single: drag follows", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.dragTo(3);
     },
     "...#..", 3, kListError},
    {"extended: fresh box answers its caret", SelectionMode::Extended, [](ListBoxModel&) {}, "......", 0, 0},
    {"extended: click", SelectionMode::Extended, [](ListBoxModel& m) { m.press(2, kNone); }, "..#...", 2, 1},
    {"extended: click replaces", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(2, kNone);
         m.press(4, kNone);
     },
     "....#.", 4, 1},
    {"extended: shift+click extends from the anchor", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.press(4, kShift);
     },
     ".####.", 4, 4},
    {"extended: shift+click upward", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(4, kNone);
         m.press(2, kShift);
     },
     "..###.", 2, 3},
    {"extended: ctrl+click toggles and keeps", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.press(3, kCtrl);
         m.press(5, kCtrl);
         m.press(3, kCtrl);
     },
     ".#...#", 3, 2},
    {"extended: ctrl+shift+click adds a range", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(0, kNone);
         m.press(3, kCtrl);
         m.press(5, kCtrlShift);
     },
     "#..###", 5, 4},
    {"extended: drag extends, and shrinks when dragged back", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.dragTo(4);
         m.dragTo(2);
     },
     ".##...", 2, 2},
    {"extended: ctrl drag adds to what is there", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(5, kNone);
         m.press(0, kCtrl);
         m.dragTo(2);
     },
     "###..#", 2, 4},
    {"extended: down moves and selects", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(1, kCtrl);
         m.press(3, kCtrl);
         m.navigate(ListNav::Down, kNone, 3);
     },
     "....#.", 4, 1},
    {"extended: shift+down extends", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.navigate(ListNav::Down, kShift, 3);
         m.navigate(ListNav::Down, kShift, 3);
     },
     ".###..", 3, 3},
    {"extended: shift+up past the anchor turns round", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(2, kNone);
         m.navigate(ListNav::Down, kShift, 3);
         m.navigate(ListNav::Up, kShift, 3);
         m.navigate(ListNav::Up, kShift, 3);
     },
     ".##...", 1, 2},
    {"extended: ctrl+down moves the caret alone, ctrl+space toggles", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(0, kNone);
         m.navigate(ListNav::Down, kCtrl, 3);
         m.navigate(ListNav::Down, kCtrl, 3);
         m.space(kCtrl);
     },
     "#.#...", 2, 2},
    {"extended: space selects the caret line alone", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(0, kNone);
         m.press(1, kCtrl);
         m.navigate(ListNav::End, kCtrl, 3);
         m.space(kNone);
     },
     ".....#", 5, 1},
    {"extended: shift+end from the anchor", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(3, kNone);
         m.navigate(ListNav::End, kShift, 3);
     },
     "...###", 5, 3},
    {"extended: home", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(3, kNone);
         m.navigate(ListNav::Home, kNone, 3);
     },
     "#.....", 0, 1},
    {"extended: typing a letter jumps and selects", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.press(0, kNone);
         m.typeChar('L');
     },
     ".#....", 1, 1},
    {"extended: LB_SELITEMRANGE tags a range", SelectionMode::Extended,
     [](ListBoxModel& m) { m.selItemRange(true, 1, 3); }, ".###..", 0, 3},
    {"extended: LB_SELITEMRANGE untags one line", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.selItemRange(true, 0, 5);
         m.selItemRange(false, 2, 2);
     },
     "##.###", 0, 5},
    {"extended: LB_SELITEMRANGE clamps the last line", SelectionMode::Extended,
     [](ListBoxModel& m) { m.selItemRange(true, 4, 100); }, "....##", 0, 2},
    {"extended: LB_SELITEMRANGE with the last before the first does nothing", SelectionMode::Extended,
     [](ListBoxModel& m) { m.selItemRange(true, 0, -1); }, "......", 0, 0},
    {"extended: LB_SETSEL -1 selects everything", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.setSel(true, -1);
         m.setSel(false, 0);
     },
     ".#####", 0, 5},
    {"extended: deleting keeps the tags of the other lines", SelectionMode::Extended,
     [](ListBoxModel& m) {
         m.selItemRange(true, 1, 2);
         m.press(4, kCtrl);
         m.deleteString(2);
     },
     ".#.#.", 3, 2},
    {"single: deleting the selected line leaves none", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(2, kNone);
         m.deleteString(2);
     },
     ".....", kListError, kListError},
    {"single: deleting above moves the selection with its line", SelectionMode::Single,
     [](ListBoxModel& m) {
         m.press(3, kNone);
         m.deleteString(0);
     },
     "..#..", 2, kListError},
    {"multiple: clicks toggle", SelectionMode::Multiple,
     [](ListBoxModel& m) {
         m.press(1, kNone);
         m.press(3, kNone);
         m.press(1, kNone);
     },
     "...#..", 1, 1},
};

}  // namespace

TEST(ListBoxModel, GesturesAndSelectionMessagesPerStyle) {
    for (const auto& c : kGestureCases) {
        SCOPED_TRACE(c.name);
        auto m = filled(c.mode, 6);
        c.gestures(m);
        EXPECT_EQ(selectionOf(m), c.selection);
        EXPECT_EQ(m.getCurSel(), c.curSel);
        EXPECT_EQ(m.getSelCount(), c.selCount);
    }
}

TEST(ListBoxModel, BoundsAnswerListError) {
    for (auto mode : {SelectionMode::Single, SelectionMode::Extended}) {
        auto m = filled(mode, 3);
        std::string text;
        EXPECT_EQ(m.deleteString(3), kListError);
        EXPECT_EQ(m.deleteString(-2), kListError);
        EXPECT_EQ(m.getText(3, text), kListError);
        EXPECT_EQ(m.getText(-1, text), kListError);
        EXPECT_EQ(m.getTextLength(7), kListError);
        EXPECT_EQ(m.getSel(3), kListError);
        EXPECT_EQ(m.insertString(5, "x"), kListError);
        EXPECT_EQ(m.getItemData(3), kListError);
        EXPECT_EQ(m.count(), 3u);
        EXPECT_EQ(m.deleteString(2), 2);
        EXPECT_EQ(m.deleteString(0), 1);
        EXPECT_EQ(m.getText(0, text), 6);
        EXPECT_EQ(text, "line 1");
        EXPECT_EQ(m.deleteString(0), 0);
        EXPECT_EQ(m.deleteString(0), kListError);
        EXPECT_EQ(m.getCurSel(), kListError);  // an empty box has no caret line
    }
    // Messages that only multiple-selection boxes answer.
    auto single = filled(SelectionMode::Single, 3);
    EXPECT_EQ(single.selItemRange(true, 0, 1), kListError);
    EXPECT_EQ(single.setSel(true, 0), kListError);
    EXPECT_EQ(single.getSelCount(), kListError);
    auto extended = filled(SelectionMode::Extended, 3);
    EXPECT_EQ(extended.setCurSel(1), kListError);
    EXPECT_EQ(extended.selItemRange(true, 3, 4), kListError);
    auto empty = ListBoxModel(SelectionMode::Extended);
    EXPECT_EQ(empty.selItemRange(false, 0, -1), 0);
}

// A full box refuses a line with LB_ERRSPACE, sorted or not, and takes one
// again once a line has gone.
TEST(ListBoxModel, AFullBoxAnswersNoSpace) {
    for (auto sorted : {Sorted::No, Sorted::Yes}) {
        ListBoxModel m(SelectionMode::Single, sorted, 2);
        EXPECT_EQ(m.addString("b"), 0);
        EXPECT_GE(m.addString("a"), 0);
        EXPECT_EQ(m.addString("c"), kListNoSpace);
        EXPECT_EQ(m.insertString(0, "d"), kListNoSpace);
        EXPECT_EQ(m.insertString(9, "d"), kListError);
        EXPECT_EQ(m.count(), 2u);
        m.deleteString(0);
        EXPECT_GE(m.addString("c"), 0);
    }
}

TEST(ListBoxModel, SortedBoxIgnoresCaseAndKeepsEqualLinesInOrder) {
    ListBoxModel m(SelectionMode::Single, Sorted::Yes);
    for (const char* s : {"beta", "Alpha", " header", "alpha", "Gamma"})
        m.addString(s);
    std::vector<std::string> got;
    std::string t;
    for (long i = 0; i < static_cast<long>(m.count()); ++i) {
        m.getText(i, t);
        got.push_back(t);
    }
    EXPECT_EQ(got, (std::vector<std::string>{" header", "Alpha", "alpha", "beta", "Gamma"}));
    EXPECT_EQ(m.insertString(0, "zzz"), 0);  // an explicit index is never reordered
    EXPECT_EQ(m.findString(-1, "ALP"), 2);
    EXPECT_EQ(m.findString(2, "alp"), 3);
    EXPECT_EQ(m.selectString(-1, "gam"), 5);
    EXPECT_EQ(m.getCurSel(), 5);
}

TEST(ListBoxModel, CaretScrollsIntoView) {
    auto m = filled(SelectionMode::Extended, 20);
    m.navigate(ListNav::PageDown, kNone, 5);
    m.showCaret(5);
    EXPECT_EQ(m.caret(), 4);
    EXPECT_EQ(m.topIndex(), 0);
    m.navigate(ListNav::Down, kNone, 5);
    m.showCaret(5);
    EXPECT_EQ(m.topIndex(), 1);
    m.navigate(ListNav::Home, kNone, 5);
    m.showCaret(5);
    EXPECT_EQ(m.topIndex(), 0);
}

// The chunked storage against a plain vector, through many random inserts,
// erases and selection changes across chunk boundaries.
TEST(ListBoxItems, AgreesWithAVectorUnderRandomEdits) {
    struct Ref {
        std::string text;
        bool selected;
    };
    ListBoxItems items;
    std::vector<Ref> ref;
    std::mt19937 rng(7);
    for (int step = 0; step < 8000; ++step) {
        int op = static_cast<int>(rng() % 10);
        if (op < 6 || ref.empty()) {
            std::size_t at = rng() % (ref.size() + 1);
            // Every fifth text is too long to be held inline, every third has
            // a run of blanks.
            std::string text = std::to_string(step) + (step % 5 == 0 ? std::string(60, 'x') : "")
                               + (step % 3 == 0 ? std::string(step % 40, ' ') + "|" : "");
            bool selected = rng() % 3 == 0;
            items.insert(at, text, static_cast<std::uint32_t>(step), selected);
            ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), Ref{text, selected});
        } else if (op < 8) {
            std::size_t at = rng() % ref.size();
            items.erase(at);
            ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            std::size_t a = rng() % ref.size(), b = rng() % ref.size();
            if (a > b)
                std::swap(a, b);
            bool s = rng() % 2;
            items.setSelectedRange(a, b, s);
            for (std::size_t i = a; i <= b; ++i)
                ref[i].selected = s;
        }
    }
    ASSERT_EQ(items.size(), ref.size());
    std::size_t selected = 0;
    std::vector<std::size_t> expectSel;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(items.at(i).text.view(), ref[i].text) << i;
        ASSERT_EQ(items.at(i).selected, ref[i].selected) << i;
        if (ref[i].selected) {
            ++selected;
            expectSel.push_back(i);
        }
    }
    EXPECT_EQ(items.selectedCount(), selected);
    EXPECT_EQ(items.selectedIndexes(ref.size()), expectSel);
    items.clearSelection();
    EXPECT_EQ(items.selectedCount(), 0u);

    // Erasing every line empties and drops every chunk; the storage is then
    // as good as new.
    while (!ref.empty()) {
        std::size_t at = rng() % ref.size();
        items.erase(at);
        ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(at));
        if (ref.size() % 700 == 0) {
            for (std::size_t i = 0; i < ref.size(); ++i)
                ASSERT_EQ(items.at(i).text.view(), ref[i].text) << i << " of " << ref.size();
        }
    }
    EXPECT_TRUE(items.empty());
    items.insert(0, "again");
    EXPECT_EQ(items.at(0).text.view(), "again");
}

// Every text comes back byte for byte, whatever blanks and bytes it holds,
// held inline or on the heap, and after it was replaced.
TEST(ListBoxItems, TextsComeBackExactly) {
    const std::string cases[] = {
        "",
        " ",
        "  ",
        "   ",
        std::string(255, ' '),
        std::string(256, ' '),
        std::string(700, ' ') + "x",
        "\xA0readme.txt      1234  12/31/92  00:15.00a  ....A",
        " DOCS            <Dir>  04/07/93  09:05.30a  ...D.",
        "\xA0R\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC     7  01/01/24  12:00.00p  ....A",
        std::string("a\0b", 3),
        std::string("\0\0   \0\x01\x03", 9),
        "\x01\x03\xFF   \xFF",
        std::string(5000, 'L') + "     " + std::string(3000, '\xE9'),
        "ends in blanks    ",
    };
    ListBoxItems items;
    for (const std::string& text : cases)
        items.insert(items.size(), text, 7);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.at(i).text.view(), cases[i]);
        EXPECT_EQ(items.at(i).text.size(), cases[i].size());
        EXPECT_EQ(items.at(i).data, 7u);
    }
    // Replaced in place, longer and shorter, the neighbours stay as they were.
    items.setText(8, std::string(300, ' '));
    items.setText(9, "x");
    EXPECT_EQ(items.at(7).text.view(), cases[7]);
    EXPECT_EQ(items.at(8).text.view(), std::string(300, ' '));
    EXPECT_EQ(items.at(9).text.view(), "x");
    EXPECT_EQ(items.at(10).text.view(), cases[10]);
}

TEST(ListBoxItems, AListBuiltAtItsEndThenEditedInTheMiddle) {
    // A file list appends its lines in order; later lines go in anywhere.
    ListBoxItems items;
    std::vector<std::string> ref;
    for (int i = 0; i < 3000; ++i) {
        ref.push_back("line " + std::to_string(i));
        items.insert(items.size(), ref.back());
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 600; ++i) {
        std::size_t at = i % 3 == 0 ? 0 : rng() % (ref.size() + 1);
        std::string text = "later " + std::to_string(i);
        items.insert(at, text);
        ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), text);
        if (i % 7 == 0) {
            std::size_t gone = rng() % ref.size();
            items.erase(gone);
            ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(gone));
        }
    }
    ASSERT_EQ(items.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(items.at(i).text.view(), ref[i]) << i;
}

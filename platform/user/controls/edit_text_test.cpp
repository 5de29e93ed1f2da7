#include "platform/user/controls/edit_text.h"

#include <gtest/gtest.h>

#include "platform/kernel/display_text.h"

#include <functional>

using namespace platform::controls;

namespace {

struct EditCase {
    const char* name;
    UpperCase upper;
    AutoScroll scroll;
    std::size_t width;
    std::function<void(EditText&)> steps;
    const char* text;
    std::size_t selStart;
    std::size_t selEnd;
};

const EditCase kCases[] = {
    {"typing appends", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         for (char c : std::string("ab c"))
             e.typeChar(c);
     },
     "ab c", 4, 4},
    {"upper case folds typed letters", UpperCase::Yes, AutoScroll::Yes, 10,
     [](EditText& e) {
         for (char c : std::string("*.txt\xe9"))
             e.typeChar(c);
     },
     "*.TXT\xc9", 6, 6},
    {"set text keeps its case even in an upper-case field", UpperCase::Yes, AutoScroll::Yes, 10,
     [](EditText& e) { e.setText("*.bak"); }, "*.bak", 0, 0},
    {"select all then type replaces", UpperCase::Yes, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("*.");
         e.selectAll();
         e.typeChar('a');
     },
     "A", 1, 1},
    {"limit stops typing", UpperCase::No, AutoScroll::Yes, 40,
     [](EditText& e) {
         e.setLimit(3);
         for (char c : std::string("abcdef"))
             e.typeChar(c);
     },
     "abc", 3, 3},
    {"a paste is cut to the limit", UpperCase::No, AutoScroll::Yes, 40,
     [](EditText& e) {
         e.setLimit(4);
         e.typeChar('x');
         e.moveHome(Extend::No);
         e.replaceSelection("12345");
     },
     "123x", 3, 3},
    {"without scrolling the width is the limit", UpperCase::No, AutoScroll::No, 4,
     [](EditText& e) {
         for (char c : std::string("abcdef"))
             e.typeChar(c);
     },
     "abcd", 4, 4},
    {"backspace and delete", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.moveEnd(Extend::No);
         e.backspace();
         e.moveHome(Extend::No);
         e.deleteForward();
     },
     "bc", 0, 0},
    {"shift+arrows select, a plain arrow collapses", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.moveRight(Extend::Yes);
         e.moveRight(Extend::Yes);
     },
     "abcd", 0, 2},
    {"left collapses to the start", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.setSelection(1, 3);
         e.moveLeft(Extend::No);
     },
     "abcd", 1, 1},
    {"EM_SETSEL clamps and orders", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.setSelection(3, 1);
     },
     "abcd", 1, 3},
    {"EM_SETSEL past the end", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.setSelection(2, 0x7FFF);
     },
     "abcd", 2, 4},
    {"EM_SETSEL -1 removes the selection", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("abcd");
         e.setSelection(0, -1);
         e.setSelection(-1, 0);
     },
     "abcd", 4, 4},
    {"backspace at the start does nothing", UpperCase::No, AutoScroll::Yes, 10,
     [](EditText& e) {
         e.setText("ab");
         e.backspace();
     },
     "ab", 0, 0},
};

}  // namespace

TEST(EditText, EditingTable) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EditText e(c.upper, c.scroll);
        e.setWidth(c.width);
        c.steps(e);
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(e.selectionStart(), c.selStart);
        EXPECT_EQ(e.selectionEnd(), c.selEnd);
    }
}

TEST(EditText, HorizontalScrollKeepsTheCaretInView) {
    EditText e(UpperCase::No, AutoScroll::Yes);
    e.setWidth(5);
    for (char c : std::string("abcdefgh"))
        e.typeChar(c);
    EXPECT_EQ(e.firstVisible(), 4u);  // "efgh" and the caret after it
    e.moveHome(Extend::No);
    EXPECT_EQ(e.firstVisible(), 0u);
    e.placeCaret(3, Extend::Yes);
    EXPECT_EQ(e.selectedText(), "abc");
}

namespace {

using platform::kernel::AnsiCodePage;
using platform::kernel::ScopedAnsiCodePage;

TEST(EditTextUtf8, CaretDeleteAndSelectionGoByCharacters) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    EditText e;
    e.setWidth(20);
    e.setText("ae\xcc\x81日🙂\xff");  // a, e with its mark, 日, 🙂, an invalid byte
    e.moveEnd(Extend::No);
    e.moveLeft(Extend::No);
    EXPECT_EQ(e.caret(), 11u);  // before the invalid byte
    e.moveLeft(Extend::No);
    EXPECT_EQ(e.caret(), 7u);  // before the emoji
    EXPECT_EQ(e.caretColumn(), 4);
    e.moveLeft(Extend::Yes);
    EXPECT_EQ(e.selectedText(), "日");
    e.moveHome(Extend::No);
    e.moveRight(Extend::No);
    e.moveRight(Extend::Yes);
    EXPECT_EQ(e.selectedText(), "e\xcc\x81");
    EXPECT_TRUE(e.deleteForward());
    EXPECT_EQ(e.text(), "a日🙂\xff");
    e.moveEnd(Extend::No);
    EXPECT_TRUE(e.backspace());  // the invalid byte alone, kept otherwise
    EXPECT_TRUE(e.backspace());
    EXPECT_EQ(e.text(), "a日");
    e.placeCaret(2, Extend::No);  // a click on the right half of 日
    EXPECT_EQ(e.caret(), 1u);
    e.setLimit(7);
    EXPECT_FALSE(e.replaceSelection("日本"));  // only whole characters fit
    EXPECT_EQ(e.text(), "a日日");
}

TEST(EditTextUtf8, AFieldThatDoesNotScrollHoldsWhatItsCellsShow) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    EditText e;
    e.setWidth(5);
    EXPECT_FALSE(e.replaceSelection("日本語"));
    EXPECT_EQ(e.text(), "日本");
    EXPECT_TRUE(e.replaceSelection("x"));
    EXPECT_FALSE(e.replaceSelection("y"));
    e.setSelection(1, 4);  // inside 日 and 本: taken from their starts
    EXPECT_EQ(e.selectedText(), "日");
}

TEST(EditTextUtf8, ScrollsByCellsToKeepTheCaretInView) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    EditText e(UpperCase::No, AutoScroll::Yes);
    e.setWidth(5);
    e.setText("日本語です");
    e.moveEnd(Extend::No);
    EXPECT_LT(e.caretColumn(), 5);
    EXPECT_EQ(e.firstVisible() % 3, 0u);  // never inside a character
}

}  // namespace

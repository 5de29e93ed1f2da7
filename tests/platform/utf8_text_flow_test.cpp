// Text of the UTF-8 code page through the controls, as a person sees and
// edits it: every character as itself, wide ones in two cells, none split.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/harness.h"
#include "platform/kernel/display_text.h"
#include "tests/platform/child_windows.h"

using namespace platform;
using namespace platform::headless;

namespace {

int g_changes = 0;

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(lParam) == EN_CHANGE)
        ++g_changes;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Utf8TextTest : public ::testing::Test, public ChildWindows {
protected:
    void SetUp() override {
        g_changes = 0;
        ASSERT_TRUE(makeParent("Utf8Parent", "Ελληνικά 日本", parentProc));
    }

    // The caret's column in the edit field.
    int caretColumn(HWND edit) {
        auto caret = harness.caret();
        return caret ? caret->first - cellOf(edit, 0, 0).first : -1;
    }

    kernel::ScopedAnsiCodePage utf8{kernel::AnsiCodePage::Utf8};
    Harness harness;
};

}  // namespace

TEST_F(Utf8TextTest, StaticTextListBoxAndCaptionShowEveryCharacterAsItself) {
    child("STATIC", "Grüße 日本 e\xcc\x81 🙂 Привет", SS_LEFT, 2, 2, 40, 1, 1);
    HWND list = child("LISTBOX", "", WS_VSCROLL, 2, 4, 30, 6, 2);
    for (const char* item : {"résumé.pdf", "日本語のファイル.txt", "bad\xff.txt", "\xcc\x81mark first"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    harness.runUntilIdle();
    EXPECT_TRUE(harness.contains("Grüße 日本 e\xcc\x81 🙂 Привет"));
    EXPECT_TRUE(harness.contains("Ελληνικά 日本"));
    EXPECT_TRUE(harness.contains("résumé.pdf"));
    EXPECT_TRUE(harness.contains("日本語のファイル.txt"));
    EXPECT_TRUE(harness.contains("bad\\xFF.txt"));  // escaped, and the item keeps its byte
    char item[64];
    SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "bad\xff.txt");

    // Wide characters take two cells: what follows them stands in its column.
    auto [col, row] = cellOf(list, 0, 1);
    EXPECT_EQ(harness.cell(col, row).span, CellSpan::WideLeft);
    EXPECT_EQ(harness.cell(col + 1, row).span, CellSpan::WideRight);
    EXPECT_EQ(harness.cell(col + 16, row).ch, U'.');
}

TEST_F(Utf8TextTest, AWideCharacterThatDoesNotFitTheClipShowsAsABlank) {
    HWND label = child("STATIC", "ab日本", SS_LEFTNOWORDWRAP, 2, 2, 5, 1, 1);
    harness.runUntilIdle();
    auto [col, row] = cellOf(label, 0, 0);
    EXPECT_EQ(harness.cell(col + 2, row).ch, U'日');
    EXPECT_EQ(harness.cell(col + 4, row).ch, U' ');  // 本 would need the cell past the control
    EXPECT_EQ(harness.cell(col + 4, row).span, CellSpan::Single);
    EXPECT_NE(harness.cell(col + 5, row).span, CellSpan::WideRight);
    EXPECT_EQ(harness.row(row).substr(static_cast<std::size_t>(col), 6), "ab日 ");
}

TEST_F(Utf8TextTest, EditFieldTypesMovesDeletesAndCutsByCharacter) {
    HWND edit = child("EDIT", "", ES_AUTOHSCROLL, 2, 2, 20, 1, 3);
    SetFocus(edit);
    harness.type("aé日🙂");
    EXPECT_EQ(text(edit), "aé日🙂");
    EXPECT_EQ(g_changes, 4);  // one change for each character, not each byte
    EXPECT_TRUE(harness.contains("aé日🙂"));
    EXPECT_EQ(caretColumn(edit), 6);

    harness.key(VK_BACK);
    EXPECT_EQ(text(edit), "aé日");
    EXPECT_EQ(caretColumn(edit), 4);
    harness.key(VK_LEFT, ModShift);
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(3, 6));
    EXPECT_EQ(caretColumn(edit), 2);
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(text(edit), "aé");
    harness.key(VK_HOME);
    harness.key(VK_RIGHT);
    harness.key(VK_DELETE);
    EXPECT_EQ(text(edit), "a");

    // A combining mark typed after its letter goes with it.
    harness.type("e\xcc\x81x");
    EXPECT_EQ(text(edit), "ae\xcc\x81x");
    harness.key(VK_LEFT);
    EXPECT_EQ(caretColumn(edit), 2);
    harness.key(VK_LEFT);
    EXPECT_EQ(caretColumn(edit), 1);
    harness.key(VK_DELETE);
    EXPECT_EQ(text(edit), "ax");

    // Bytes that are no UTF-8 show escaped and are deleted one at a time.
    SetWindowText(edit, "\xff\xfe");
    harness.runUntilIdle();
    EXPECT_TRUE(harness.contains("\\xFF\\xFE"));
    harness.key(VK_END);
    EXPECT_EQ(caretColumn(edit), 8);
    harness.key(VK_BACK);
    EXPECT_EQ(text(edit), "\xff");
}

TEST_F(Utf8TextTest, Windows1252TypingIsUnchangedWhenTheCodePageIsBack) {
    kernel::ScopedAnsiCodePage ansi(kernel::AnsiCodePage::Windows1252);
    HWND edit = child("EDIT", "", ES_AUTOHSCROLL, 2, 2, 20, 1, 3);
    SetFocus(edit);
    harness.type("a\xe9");
    EXPECT_EQ(text(edit), "a\xe9");
    EXPECT_TRUE(harness.contains("a\xe9"));
    harness.key(VK_BACK);
    EXPECT_EQ(text(edit), "a");
}

TEST_F(Utf8TextTest, MenusTextOutAndDrawTextLayTextByCells) {
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 101, "&Übersicht");
    AppendMenu(bar, MF_STRING, 102, "日本語");
    AppendMenu(bar, MF_STRING, 103, "&End");
    SetMenu(parent, bar);
    DrawMenuBar(parent);
    harness.runUntilIdle();
    EXPECT_TRUE(harness.contains(" Übersicht  日本語  End "));

    HDC dc = GetDC(parent);
    const std::string copying = "Копия: 写真 🙂.jpg";
    TextOut(dc, 0, 5 * 16, copying.c_str(), static_cast<int>(copying.size()));
    RECT line{0, 6 * 16, 20 * 8, 7 * 16};
    DrawText(dc, "日本", -1, &line, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(GetTextExtent(dc, "写真🙂", 10), static_cast<DWORD>(MAKELONG(6 * 8, 16)));
    ReleaseDC(parent, dc);
    harness.runUntilIdle();
    EXPECT_TRUE(harness.contains("Копия: 写真 🙂.jpg"));
    auto [col, row] = cellOf(parent, 16, 6);
    EXPECT_EQ(harness.cell(col, row).ch, U'日');
    EXPECT_EQ(harness.cell(col + 2, row).ch, U'本');
}

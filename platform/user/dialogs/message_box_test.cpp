#include "platform/user/dialogs/message_box.h"

#include <gtest/gtest.h>

#include "platform/user/dialogs/scripted_front_end.h"

using namespace platform;
using namespace platform::dialogs;
using namespace platform::testing;

namespace {

class MessageBoxTest : public WindowSystemFixture {};

// The texts of a box's children, in creation order.
std::vector<std::string> childTexts(HWND box) {
    std::vector<std::string> out;
    for (HWND child : childrenInCreationOrder(box))
        out.push_back(windowText(child));
    return out;
}

}  // namespace

// Every type the programs use: its buttons, icon mark and default, what
// Enter (the default) and Esc give.
TEST_F(MessageBoxTest, Types) {
    struct Case {
        UINT type;
        std::vector<std::string> buttons;
        BoxIcon icon;
        const char* mark;
        int onEnter;
        int onEscape;  // 0: Esc does nothing and the box stays
    };
    const Case cases[] = {
        {MB_OK, {"OK"}, BoxIcon::None, nullptr, IDOK, IDOK},
        {MB_OK | MB_ICONINFORMATION, {"OK"}, BoxIcon::Information, "(i)", IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, {"OK", "Cancel"}, BoxIcon::Question, "(?)", IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {"OK", "Cancel"}, BoxIcon::None, nullptr, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {"Yes", "No"}, BoxIcon::Question, "(?)", IDYES, 0},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {"Yes", "No"}, BoxIcon::Exclamation, "(!)", IDNO, 0},
        {MB_RETRYCANCEL | MB_ICONSTOP, {"Retry", "Cancel"}, BoxIcon::Stop, "(X)", IDRETRY, IDCANCEL},
    };
    for (const auto& c : cases) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << c.type << (escape ? " Esc" : " Enter"));
            frontEnd.then([&c] {
                auto open = openMessageBoxes();
                ASSERT_EQ(open.size(), 1u);
                const BoxRecord& r = *open[0];
                EXPECT_EQ(r.caption, "Caption");
                EXPECT_EQ(r.text, "Some text");
                EXPECT_EQ(r.buttons, c.buttons);
                EXPECT_EQ(r.icon, c.icon);
                auto texts = childTexts(r.hwnd);
                if (c.mark) {
                    EXPECT_EQ(texts.front(), c.mark);
                }
                EXPECT_NE(std::find(texts.begin(), texts.end(), "Some text"), texts.end());
                EXPECT_EQ(GetDlgCtrlID(GetFocus()), r.defaultId);
            });
            if (escape) {
                frontEnd.key(VK_ESCAPE, 27);
                if (c.onEscape == 0)
                    frontEnd.key(VK_RETURN, '\r');  // the box is still there: answer it
            } else {
                frontEnd.key(VK_RETURN, '\r');
            }
            int result = MessageBox(0, "Some text", "Caption", c.type);
            EXPECT_EQ(result, escape && c.onEscape ? c.onEscape : c.onEnter);
            EXPECT_TRUE(openMessageBoxes().empty());
            EXPECT_FALSE(frontEnd.failed());
        }
    }
}

// A box waits with the arrow, whatever cursor the program had set; the
// program's cursor comes back when the box has been answered.
TEST_F(MessageBoxTest, WaitsWithTheArrowAndGivesTheCursorBack) {
    const HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    const HCURSOR busy = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(arrow, busy);
    SetCursor(busy);
    HCURSOR waitingWith = 0;
    frontEnd.then([&] { waitingWith = GetCursor(); });
    frontEnd.key(VK_RETURN, '\r');
    EXPECT_EQ(MessageBox(0, "Delete it?", "Delete?", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    EXPECT_EQ(waitingWith, arrow);
    EXPECT_EQ(GetCursor(), busy);
    EXPECT_FALSE(frontEnd.failed());
}

TEST_F(MessageBoxTest, OwnedBoxDisablesItsOwnerAndGivesTheFocusBack) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Owner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND child =
        CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 8, 16, 80, 16, owner, static_cast<HMENU>(5), 0, nullptr);
    SetFocus(child);
    frontEnd.then([owner] { EXPECT_FALSE(IsWindowEnabled(owner)); });
    frontEnd.key('N', 'n', ModAlt);  // the mnemonic of "&No"
    EXPECT_EQ(MessageBox(owner, "Sure?", "DELDIR", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetFocus(), child);
}

TEST_F(MessageBoxTest, LongTextWrapsAndTabsLineUp) {
    frontEnd.then([] {
        const BoxRecord& r = *openMessageBoxes().at(0);
        auto texts = childTexts(r.hwnd);
        // The shown text: the tab makes a column, the long line wraps.
        bool found = false;
        for (const auto& t : texts)
            if (t.rfind("Name    {x}\n", 0) == 0) {
                found = true;
                EXPECT_NE(t.find('\n', 12), std::string::npos);
                for (std::size_t start = 0, nl; start < t.size(); start = nl + 1) {
                    nl = t.find('\n', start);
                    if (nl == std::string::npos)
                        nl = t.size();
                    EXPECT_LE(nl - start, 60u);
                }
            }
        EXPECT_TRUE(found);
        // The record keeps the text as it was given.
        EXPECT_EQ(r.text.substr(0, 9), "Name\t{x}\n");
    });
    frontEnd.key(VK_RETURN, '\r');
    std::string text = "Name\t{x}\n";
    for (int i = 0; i < 30; ++i)
        text += "word ";
    EXPECT_EQ(MessageBox(0, text.c_str(), "Examing Command", MB_OKCANCEL), IDOK);
}

#include "platform/headless/box_script.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/headless/harness.h"
#include "platform/user/dialogs/scripted_front_end.h"
#include "platform/user/resources.h"

using namespace platform;
using namespace platform::headless;
using namespace platform::testing;

namespace {

const ResourceTable& resources() {
    static const ResourceTable table = [] {
        ResourceTable t;
        DialogTemplate d;
        d.name = "ASK";
        d.caption = "Wildcard File Selection";
        d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        d.cx = 160;
        d.cy = 48;
        d.items = {{117, "EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 4, 4, 80, 8},
                   {119, "BUTTON", "&OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 24, 40, 8},
                   {118, "BUTTON", "&Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 24, 40, 8}};
        t.dialogs.push_back(d);
        return t;
    }();
    return table;
}

std::string g_pattern;
int g_confirm = 0;

// Refuses an empty pattern once with a box, as dialogs that check their
// fields do, and stays open.
BOOL askProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetDlgItemText(dialog, 117, "*.");
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (wParam == 119) {
        char text[16];
        GetDlgItemText(dialog, 117, text, sizeof text);
        if (text[0] == '\0') {
            MessageBox(dialog, "Enter a pattern.", "Pattern", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        g_pattern = text;
        g_confirm = MessageBox(dialog, "Tag the matching files?", "Confirm", MB_OKCANCEL | MB_ICONQUESTION);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (wParam == 118 || wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

class BoxScriptTest : public WindowSystemFixture {
protected:
    void SetUp() override {
        WindowSystemFixture::SetUp();
        script.install();
        instance = createInstance(resources(), "TEST");
        g_pattern.clear();
        g_confirm = 0;
    }
    void TearDown() override {
        destroyInstance(instance);
        WindowSystemFixture::TearDown();
    }
    BoxScript script;
    HINSTANCE instance = 0;
};

}  // namespace

TEST_F(BoxScriptTest, AnswersAMessageBoxAndRecordsIt) {
    script.whenBox("Batch Delete", "yes");
    int r = MessageBox(0, "Delete a.bat b.bat?", "Batch Delete", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(r, IDYES);
    ASSERT_EQ(script.seen().size(), 1u);
    const SeenBox& s = script.seen()[0];
    EXPECT_EQ(s.kind, BoxKind::MessageBox);
    EXPECT_EQ(s.caption, "Batch Delete");
    EXPECT_EQ(s.text, "Delete a.bat b.bat?");
    EXPECT_EQ(s.icon, dialogs::BoxIcon::Question);
    EXPECT_EQ(s.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(s.pressed, "Yes");
    EXPECT_TRUE(script.unusedRules().empty());
}

// A dialog that refuses an empty field once (its box answered), then takes
// the field the script sets, and asks again in a box of its own.
TEST_F(BoxScriptTest, DialogFieldsAndNestedBoxes) {
    script.whenDialog("Wildcard File Selection", {{117, std::string(""), std::nullopt}}, 119)
        .whenBox("Pattern", "OK")
        .whenDialog("Wildcard File Selection", {{117, std::string("*.TXT"), std::nullopt}}, 119)
        .whenBox("Confirm", "Cancel");
    EXPECT_EQ(DialogBox(instance, "ASK", 0, askProc), IDOK);
    EXPECT_EQ(g_pattern, "*.TXT");
    EXPECT_EQ(g_confirm, IDCANCEL);
    std::vector<std::string> captions;
    for (const auto& s : script.seen())
        captions.push_back(s.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Wildcard File Selection", "Pattern", "Confirm"}));
    EXPECT_EQ(script.seen()[0].kind, BoxKind::Dialog);
    EXPECT_EQ(script.seen()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(script.seen()[0].pressed, "OK; OK");
    EXPECT_EQ(script.seen()[1].icon, dialogs::BoxIcon::Exclamation);
    EXPECT_TRUE(script.unanswered().empty());
}

TEST_F(BoxScriptTest, UnexpectedBoxesAreAnsweredByTheirDefaultWhenAskedTo) {
    script.setUnexpected(Unexpected::PressDefault);
    script.whenBox("Other", "OK");
    EXPECT_EQ(MessageBox(0, "Are you really, REALLY sure?", "DELDIR", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(script.unanswered().size(), 1u);
    EXPECT_EQ(script.unanswered()[0].caption, "DELDIR");
    EXPECT_EQ(script.unanswered()[0].pressed, "No (default)");
    EXPECT_EQ(script.unusedRules(), std::vector<std::string>{"Other"});
}

TEST_F(BoxScriptTest, ARuleForAMissingButtonLeavesTheBox) {
    script.whenBox("Tagged Files", "Retry");
    // The box stays; the front-end's guard ends the wait with a quit, which
    // gives the box's own answer. The failure is the guard's, expected here.
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_EQ(MessageBox(0, "2 files tagged", "Tagged Files", MB_OK | MB_ICONINFORMATION), IDOK);
    }
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(script.unanswered().size(), 1u);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));  // the guard's quit
}

namespace {

int boxProgram(HINSTANCE, HINSTANCE, LPSTR, int) {
    int first = MessageBox(0, "Logging will be shut off.", "Log File Problem", MB_OK);
    int second = MessageBox(0, "Delete it?", "Log File Advisory...", MB_OKCANCEL | MB_ICONINFORMATION);
    return first * 10 + second;
}

}  // namespace

// The script on a program run by the harness, on the program's own thread.
TEST(BoxScriptWithHarness, AnswersTheBoxesOfAProgram) {
    Harness harness;
    BoxScript script;
    script.install();
    script.whenBox("Log File Problem", "OK").whenBox("Log File Advisory...", "Cancel");
    static const ResourceTable none;
    harness.start(boxProgram, none);
    harness.runUntilIdle();
    EXPECT_EQ(harness.exitCode(), std::optional<int>(IDOK * 10 + IDCANCEL));
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].icon, dialogs::BoxIcon::Information);
    EXPECT_EQ(script.seen()[1].pressed, "Cancel");
}

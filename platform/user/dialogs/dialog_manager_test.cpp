// Message sequences of modal dialogs and message boxes, and dialog keys.
#include "platform/user/dialogs/dialog_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/dialogs/message_box.h"
#include "platform/user/dialogs/scripted_front_end.h"
#include "platform/user/resources.h"

using namespace platform;
using namespace platform::testing;

namespace {

// What the spies saw: who, which message, its wParam (and for the markers a
// result the test wrote).
struct Event {
    std::string who;
    UINT message;
    WPARAM wParam;
    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.who << ", 0x" << std::hex << e.message << std::dec << ", " << e.wParam << "}";
}

std::vector<Event> g_log;
HWND g_main = 0;
HINSTANCE g_instance = 0;

constexpr UINT kTick = 0xF001;    // a timer tick of the main window
constexpr UINT kResult = 0xF002;  // a DialogBox or MessageBox result, in wParam

void log(const char* who, UINT message, WPARAM wParam) { g_log.push_back({who, message, wParam}); }

// Only the messages a sequence is about.
bool interesting(UINT message) { return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_SHOWWINDOW; }

DialogTemplate makeTemplate(const char* name, const char* caption, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.name = name;
    t.caption = caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.x = 8;
    t.y = 8;
    t.cx = 160;
    t.cy = 64;
    t.items = std::move(items);
    return t;
}

constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;

const ResourceTable& resources() {
    static const ResourceTable table = [] {
        ResourceTable t;
        t.dialogs.push_back(makeTemplate("OUTER", "Outer",
                                         {{100, "BUTTON", "&Inner", kPush, 8, 8, 40, 8},
                                          {IDOK, "BUTTON", "OK", kDefault, 8, 24, 40, 8},
                                          {IDCANCEL, "BUTTON", "Cancel", kPush, 60, 24, 40, 8}}));
        t.dialogs.push_back(makeTemplate("INNER", "Inner",
                                         {{200, "BUTTON", "&Ask", kPush, 8, 8, 40, 8},
                                          {201, "BUTTON", "&Quit", kPush, 60, 8, 40, 8},
                                          {IDOK, "BUTTON", "OK", kDefault, 8, 24, 40, 8},
                                          {IDCANCEL, "BUTTON", "Cancel", kPush, 60, 24, 40, 8}}));
        t.dialogs.push_back(makeTemplate(
            "GROUPS", "Groups",
            {{176, "button", "Cleanup Options", WS_VISIBLE | BS_GROUPBOX, 9, 0, 84, 40},
             {141, "button", "Delete &Upwards", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 16, 8, 61, 12},
             {138, "button", "Delete D&ownwards", WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 18, 70, 12},
             {139, "button", "Delete Cu&rrent", WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 27, 60, 12},
             {IDOK, "button", "OK", kDefault | WS_GROUP, 100, 8, 35, 14}}));
        t.dialogs.push_back(
            makeTemplate("COMBO", "Command",
                         {{104, "combobox", "",
                           WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS, 8, 40, 140, 24},
                          {IDOK, "button", "&OK", kDefault, 8, 8, 40, 8},
                          {IDCANCEL, "button", "&Cancel", kPush, 60, 8, 40, 8}}));
        t.dialogs.push_back(makeTemplate("ENDS", "Ends at once", {{IDOK, "BUTTON", "OK", kDefault, 8, 24, 40, 8}}));
        t.dialogs.push_back(makeTemplate(
            "KEYS", "Keys",
            {{300, "STATIC", "&Name:", WS_VISIBLE | SS_LEFT, 4, 4, 24, 8},
             {301, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 32, 4, 60, 8},
             {302, "BUTTON", "&Red", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 16, 40, 8},
             {303, "BUTTON", "&Green", WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 24, 40, 8},
             {304, "BUTTON", "&Blue", WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 32, 40, 8},
             {305, "BUTTON", "&Loud", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 60, 16, 40, 8},
             {306, "BUTTON", "&Off", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 60, 32, 40, 8},
             {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 8, 48, 40, 8},
             {IDCANCEL, "BUTTON", "Cancel", kPush, 60, 48, 40, 8}}));
        return t;
    }();
    return table;
}

void CALLBACK_tick(HWND, UINT, UINT, DWORD) { log("main", kTick, 0); }

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE)
        log("main", message, wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL innerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (interesting(message))
        log("inner", message, wParam);
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    switch (wParam) {
    case 200: {
        EXPECT_FALSE(IsWindowEnabled(g_main));
        int r = MessageBox(dialog, "Really?", "Question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        log("box", kResult, static_cast<WPARAM>(r));
        return TRUE;
    }
    case 201: PostQuitMessage(5); return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(dialog, static_cast<int>(wParam)); return TRUE;
    default: return FALSE;
    }
}

BOOL outerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (interesting(message))
        log("outer", message, wParam);
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    switch (wParam) {
    case 100: {
        int r = DialogBox(g_instance, "INNER", dialog, innerProc);
        log("inner", kResult, static_cast<WPARAM>(r));
        EXPECT_FALSE(IsWindowEnabled(g_main));  // the outer dialog still holds it
        EXPECT_TRUE(IsWindowEnabled(dialog));
        return TRUE;
    }
    case IDOK:
    case IDCANCEL: EndDialog(dialog, static_cast<int>(wParam)); return TRUE;
    default: return FALSE;
    }
}

BOOL endsAtOnceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (interesting(message))
        log("ends", message, wParam);
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, static_cast<int>(lParam));
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public WindowSystemFixture {
protected:
    void SetUp() override {
        WindowSystemFixture::SetUp();
        g_log.clear();
        g_instance = createInstance(resources(), "TEST");
        WNDCLASS wc;
        wc.lpfnWndProc = mainProc;
        wc.hInstance = g_instance;
        wc.lpszClassName = "SpyMain";
        RegisterClass(&wc);
        g_main = CreateWindow("SpyMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, 0, 0, g_instance,
                              nullptr);
        ASSERT_TRUE(g_main);
        SetFocus(g_main);
    }
    void TearDown() override {
        destroyInstance(g_instance);
        WindowSystemFixture::TearDown();
    }

    // The entries for `who`, or every entry of the log.
    std::vector<Event> logged(const std::vector<std::string>& whos) const {
        std::vector<Event> out;
        for (const auto& e : g_log)
            for (const auto& w : whos)
                if (e.who == w && e.message != WM_SHOWWINDOW)
                    out.push_back(e);
        return out;
    }
};

}  // namespace

// A modal dialog opened from a dialog, with a message box inside it, while
// the main window's timer keeps ticking in every one of the nested loops.
TEST_F(DialogTest, NestedModalLoopsKeepTheTimerRunning) {
    ASSERT_NE(SetTimer(g_main, 1, 1000, CALLBACK_tick), 0u);
    frontEnd.pause(1000);            // tick in the outer dialog's loop
    frontEnd.key('I', 'i', ModAlt);  // Alt+I: "&Inner"
    frontEnd.pause(1000);            // tick in the inner dialog's loop
    frontEnd.key('A', 'a', ModAlt);  // Alt+A: "&Ask" opens the box
    frontEnd.pause(1000);            // tick in the message box's loop
    frontEnd.then([] {
        auto boxes = dialogs::openMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->caption, "Question");
        EXPECT_EQ(boxes[0]->defaultId, IDNO);
    });
    frontEnd.key(VK_RETURN, '\r');  // the default button: No
    frontEnd.key(VK_ESCAPE, 27);    // the inner dialog: Cancel
    frontEnd.key(VK_ESCAPE, 27);    // the outer dialog: Cancel

    int result = DialogBox(g_instance, "OUTER", g_main, outerProc);
    EXPECT_EQ(result, IDCANCEL);

    // DialogBox("OUTER") ... EndDialog(IDCANCEL)
    const std::vector<Event> expected = {
        {"outer", WM_INITDIALOG, 0},  // wParam: the first tab stop (not compared below)
        {"main", WM_ENABLE, FALSE},
        {"main", kTick, 0},
        {"outer", WM_COMMAND, 100},
        {"inner", WM_INITDIALOG, 0},
        {"main", kTick, 0},
        {"inner", WM_COMMAND, 200},
        {"main", kTick, 0},
        {"box", kResult, IDNO},
        {"inner", WM_COMMAND, IDCANCEL},
        {"inner", kResult, IDCANCEL},
        {"outer", WM_COMMAND, IDCANCEL},
        {"main", WM_ENABLE, TRUE},
    };
    auto got = logged({"outer", "inner", "box", "main"});
    for (auto& e : got)
        if (e.message == WM_INITDIALOG)
            e.wParam = 0;
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(IsWindowEnabled(g_main));
    EXPECT_EQ(GetFocus(), g_main);  // the focus it had before
    EXPECT_TRUE(frontEnd.done());
    EXPECT_FALSE(frontEnd.failed());
}

// WM_QUIT inside the inner loop ends it, and is posted again so the outer
// dialog's loop and then the program's own loop end too.
TEST_F(DialogTest, QuitInsideANestedLoopEndsEveryLoop) {
    frontEnd.key('I', 'i', ModAlt);
    frontEnd.key('Q', 'q', ModAlt);  // the inner procedure posts WM_QUIT with 5
    int result = DialogBox(g_instance, "OUTER", g_main, outerProc);
    EXPECT_EQ(result, IDCANCEL);

    auto got = logged({"inner"});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Event{"inner", kResult, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(g_main));
    EXPECT_TRUE(topLevelWindows().size() == 1u);  // both dialogs are gone

    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));  // the quit waits for the program's loop
    EXPECT_EQ(msg.wParam, 5u);
}

// A message box met by WM_QUIT gives its safest answer.
TEST_F(DialogTest, QuitInsideAMessageBox) {
    frontEnd.then([] { PostQuitMessage(3); });
    EXPECT_EQ(MessageBox(g_main, "Delete?", "Batch Delete", MB_YESNO | MB_ICONQUESTION), IDNO);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

// EndDialog during WM_INITDIALOG: the dialog never shows, the owner is never
// disabled, and DialogBoxParam returns the result at once.
TEST_F(DialogTest, EndDialogFromInitDialog) {
    int result = DialogBoxParam(g_instance, "ENDS", g_main, endsAtOnceProc, 42);
    EXPECT_EQ(result, 42);
    const std::vector<Event> expected = {{"ends", WM_INITDIALOG, 0}};
    auto got = g_log;
    for (auto& e : got)
        if (e.message == WM_INITDIALOG)
            e.wParam = 0;
    EXPECT_EQ(got, expected);  // no WM_SHOWWINDOW, no WM_ENABLE of the owner
    EXPECT_TRUE(IsWindowEnabled(g_main));
    EXPECT_EQ(GetFocus(), g_main);
    EXPECT_EQ(topLevelWindows().size(), 1u);
}

TEST_F(DialogTest, MissingTemplateFails) {
    EXPECT_EQ(DialogBox(g_instance, "NOSUCH", g_main, outerProc), -1);
    EXPECT_FALSE(CreateDialog(g_instance, "NOSUCH", g_main, outerProc));
    EXPECT_TRUE(IsWindowEnabled(g_main));
}

namespace {

HWND g_keysDialog = 0;
std::vector<int> g_commands;

BOOL keysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_keysDialog = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(lParam) == BN_CLICKED) {
        g_commands.push_back(static_cast<int>(wParam));
        if (wParam == IDOK || wParam == IDCANCEL)
            EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

int focusedId() { return GetDlgCtrlID(GetFocus()); }

}  // namespace

// Tab order, arrows in a group, mnemonics (through a label, onto a radio
// button, a check box), a disabled control passed over, Enter and Esc.
TEST_F(DialogTest, KeyboardNavigationAndMnemonics) {
    g_commands.clear();
    struct Step {
        const char* what;
        KeyEvent key;
        int focus;  // the control id with the focus afterwards
    };
    const Step steps[] = {
        {"start: first tab stop", {}, 301},
        {"Tab", {VK_TAB, '\t', ModNone}, 302},
        {"Tab leaves the group", {VK_TAB, '\t', ModNone}, 305},
        {"Tab skips the disabled button", {VK_TAB, '\t', ModNone}, IDOK},
        {"Tab", {VK_TAB, '\t', ModNone}, IDCANCEL},
        {"Tab wraps round", {VK_TAB, '\t', ModNone}, 301},
        {"Shift+Tab", {VK_TAB, '\t', ModShift}, IDCANCEL},
        {"Alt+G: the radio button", {'G', 'g', ModAlt}, 303},
        {"Down: next in the group", {VK_DOWN, 0, ModNone}, 304},
        {"Down wraps in the group", {VK_DOWN, 0, ModNone}, 302},
        {"Alt+N: the label gives the edit", {'N', 'n', ModAlt}, 301},
        {"typing goes to the edit", {0, 'x', ModNone}, 301},
        {"Alt+L: the check box", {'L', 'l', ModAlt}, 305},
        {"a plain letter is a mnemonic outside an edit", {0, 'b', ModNone}, 304},
        {"Alt+O: the disabled button takes nothing", {'O', 'o', ModAlt}, 304},
        {"Tab", {VK_TAB, '\t', ModNone}, 305},
        {"Shift+Tab into the group lands on its checked button", {VK_TAB, '\t', ModShift}, 304},
    };
    bool started = false;
    for (const auto& s : steps) {
        if (!started) {
            started = true;
            frontEnd.then([&s] { EXPECT_EQ(focusedId(), s.focus) << s.what; });
            continue;
        }
        frontEnd.add(InputEvent{s.key});
        frontEnd.then([&s] { EXPECT_EQ(focusedId(), s.focus) << s.what; });
    }
    frontEnd.then([] {
        EXPECT_EQ(IsDlgButtonChecked(g_keysDialog, 302), 0u);
        EXPECT_EQ(IsDlgButtonChecked(g_keysDialog, 303), 0u);
        EXPECT_EQ(IsDlgButtonChecked(g_keysDialog, 304), 1u);  // one radio button of the group
        EXPECT_EQ(IsDlgButtonChecked(g_keysDialog, 305), 1u);
        char text[16];
        GetDlgItemText(g_keysDialog, 301, text, sizeof text);
        EXPECT_STREQ(text, "x");
    });
    frontEnd.key(VK_RETURN, '\r');  // Enter: the default button, whatever has the focus
    int result = DialogBox(g_instance, "KEYS", g_main, keysProc);
    EXPECT_EQ(result, IDOK);
    // The clicks the dialog procedure heard, in order.
    EXPECT_EQ(g_commands, (std::vector<int>{303, 304, 302, 305, 304, IDOK}));
    EXPECT_FALSE(frontEnd.failed());
}

TEST_F(DialogTest, EscapeIsCancelAndCloseIsCancel) {
    g_commands.clear();
    frontEnd.key(VK_ESCAPE, 27);
    EXPECT_EQ(DialogBox(g_instance, "KEYS", g_main, keysProc), IDCANCEL);
    frontEnd.then([] { SendMessage(g_keysDialog, WM_CLOSE, 0, 0); });
    EXPECT_EQ(DialogBox(g_instance, "KEYS", g_main, keysProc), IDCANCEL);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, IDCANCEL}));
}

TEST_F(DialogTest, ModelessDialogTakesKeysThroughIsDialogMessage) {
    g_commands.clear();
    HWND dialog = CreateDialog(g_instance, "KEYS", g_main, keysProc);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowEnabled(g_main));  // a modeless dialog leaves its owner alone
    frontEnd.key(VK_TAB, '\t');
    frontEnd.key(VK_SPACE, ' ');  // Space clicks the focused radio button
    frontEnd.then([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    EXPECT_EQ(g_commands, (std::vector<int>{302}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 302), 1u);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, DialogItemCalls) {
    HWND dialog = CreateDialog(g_instance, "KEYS", g_main, keysProc);
    ASSERT_TRUE(dialog);
    SetDlgItemText(dialog, 301, "  -123 ");
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 301, &ok, TRUE)), -123);
    EXPECT_TRUE(ok);
    SetDlgItemText(dialog, 301, "12x");
    GetDlgItemInt(dialog, 301, &ok, TRUE);
    EXPECT_FALSE(ok);
    SetDlgItemInt(dialog, 301, 65535, FALSE);
    char text[8];
    EXPECT_EQ(GetDlgItemText(dialog, 301, text, 4), 3);  // cut to room - 1
    EXPECT_STREQ(text, "655");
    CheckRadioButton(dialog, 302, 304, 303);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 303), 1u);
    CheckDlgButton(dialog, 305, 1);
    EXPECT_EQ(SendDlgItemMessage(dialog, 305, BM_GETCHECK, 0, 0), 1);
    EXPECT_FALSE(GetDlgItem(dialog, 999));
    EXPECT_EQ(SendDlgItemMessage(dialog, 999, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(dialogs::defaultButtonId(dialog), IDOK);
    DestroyWindow(dialog);
}

// Controls that overlap by part of a cell in dialog units each keep whole
// cells of their own; a group box lies beneath what it frames; a radio
// button too narrow for its text grows inside its group box.
TEST_F(DialogTest, TemplatePlacesControlsOnWholeCells) {
    HWND dialog = CreateDialog(g_instance, "GROUPS", g_main, keysProc);
    ASSERT_TRUE(dialog);
    auto rectOf = [&](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return r;
    };
    RECT up = rectOf(141), down = rectOf(138), current = rectOf(139), box = rectOf(176);
    EXPECT_EQ(up.bottom - up.top, 16);
    EXPECT_EQ(up.bottom, down.top);
    EXPECT_EQ(down.bottom, current.top);
    EXPECT_EQ((up.right - up.left) / 8, 18);  // "( ) Delete Upwards"
    EXPECT_LE(down.right, box.right - 8);     // not over the group box's frame
    EXPECT_NE(GetWindow(dialog, GW_CHILD), GetDlgItem(dialog, 176));
    EXPECT_EQ(GetWindow(GetDlgItem(dialog, 141), GW_HWNDLAST), GetDlgItem(dialog, 176));
    DestroyWindow(dialog);
}

namespace {

std::vector<std::string> g_seenTexts;

BOOL comboProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        for (const char* s : {"copy a b", "cd \\work"})
            SendDlgItemMessage(dialog, 104, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(s));
        SetFocus(GetDlgItem(dialog, 104));
        return FALSE;  // the focus is set
    }
    if (message == WM_COMMAND && HIWORD(lParam) == 0 && (wParam == IDOK || wParam == IDCANCEL)) {
        char text[64];
        SendDlgItemMessage(dialog, 104, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        g_seenTexts.push_back(text);
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// The combo box in a dialog: typed text, Down through the history, Enter for
// the default button; while its list is open Enter and Esc belong to it.
TEST_F(DialogTest, ComboBoxKeysInADialog) {
    g_seenTexts.clear();
    frontEnd.typeText("notepad");
    frontEnd.key(VK_RETURN, '\r');
    EXPECT_EQ(DialogBox(g_instance, "COMBO", g_main, comboProc), IDOK);

    frontEnd.key(VK_DOWN);
    frontEnd.key(VK_DOWN);  // the older entry
    frontEnd.key(VK_F4);    // open the list
    frontEnd.key(VK_UP);
    frontEnd.key(VK_RETURN, '\r');  // closes the list, leaves the dialog open
    frontEnd.then([] { EXPECT_EQ(g_seenTexts.size(), 1u); });
    frontEnd.key(VK_ESCAPE, 27);  // now the dialog's Cancel
    EXPECT_EQ(DialogBox(g_instance, "COMBO", g_main, comboProc), IDCANCEL);
    EXPECT_EQ(g_seenTexts, (std::vector<std::string>{"notepad", "cd \\work"}));
    EXPECT_FALSE(frontEnd.failed());
}

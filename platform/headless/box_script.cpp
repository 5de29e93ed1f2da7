#include "platform/headless/box_script.h"

#include <algorithm>

#include "platform/text_case.h"
#include "platform/user/controls/button.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"

namespace platform::headless {

namespace {

std::string folded(std::string_view label) { return text::upperAscii(parseMnemonic(label).text); }

bool isButtonControl(HWND hwnd) {
    char name[16];
    int n = GetClassName(hwnd, name, sizeof name);
    std::string s(name, static_cast<std::size_t>(std::max(n, 0)));
    return folded(s) == "BUTTON";
}

std::vector<HWND> pushButtons(HWND dialog) {
    std::vector<HWND> out;
    for (HWND child : childrenInCreationOrder(dialog))
        if (isButtonControl(child) && controls::isPushButton(child))
            out.push_back(child);
    return out;
}

// The box or dialog the user would be answering: the topmost visible,
// enabled dialog window.
HWND innermostBox() {
    for (HWND w : topLevelWindows())
        if (dialogs::isDialog(w) && IsWindowVisible(w) && IsWindowEnabled(w) && !dialogs::dialogEnded(w))
            return w;
    return 0;
}

SeenBox describe(HWND box) {
    SeenBox seen;
    if (const auto* record = dialogs::messageBoxRecord(box)) {
        seen.kind = BoxKind::MessageBox;
        seen.caption = record->caption;
        seen.text = record->text;
        seen.icon = record->icon;
        seen.buttons = record->buttons;
        return seen;
    }
    seen.kind = BoxKind::Dialog;
    seen.caption = windowText(box);
    for (HWND b : pushButtons(box))
        seen.buttons.push_back(parseMnemonic(windowText(b)).text);
    return seen;
}

void press(HWND dialog, int id, HWND button) {
    if (button && IsWindowEnabled(button))
        controls::clickButton(button);
    else
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

}  // namespace

BoxScript::~BoxScript() {
    if (m_installed)
        setWaitHook({});
}

void BoxScript::install() {
    setWaitHook([this] { onWait(); });
    m_installed = true;
}

BoxScript& BoxScript::whenBox(std::string caption, std::string button, int times) {
    m_rules.push_back({std::move(caption), std::move(button), 0, {}, times});
    return *this;
}

BoxScript& BoxScript::whenBoxId(std::string caption, int buttonId, int times) {
    m_rules.push_back({std::move(caption), {}, buttonId, {}, times});
    return *this;
}

BoxScript& BoxScript::whenDialog(std::string caption, std::vector<FieldSetting> fields, int buttonId, int times) {
    m_rules.push_back({std::move(caption), {}, buttonId, std::move(fields), times});
    return *this;
}

BoxScript::Rule* BoxScript::ruleFor(const std::string& caption) {
    for (auto& r : m_rules)
        if (r.caption == caption && (r.remaining == 0 || r.used < r.remaining))
            return &r;
    return nullptr;
}

bool BoxScript::answer(HWND box, std::size_t seenIndex) {
    SeenBox& seen = m_seen[seenIndex];
    Rule* rule = ruleFor(seen.caption);
    const auto* record = dialogs::messageBoxRecord(box);
    int id = 0;
    HWND button = 0;
    if (rule) {
        for (const auto& f : rule->fields) {
            HWND field = GetDlgItem(box, f.id);
            if (f.text)
                SendMessage(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f.text->c_str()));
            if (f.check)
                SendMessage(field, BM_SETCHECK, *f.check, 0);
        }
        if (!rule->label.empty()) {
            std::string want = folded(rule->label);
            for (HWND b : pushButtons(box))
                if (folded(windowText(b)) == want) {
                    button = b;
                    id = GetDlgCtrlID(b);
                    break;
                }
            if (!button)
                return false;  // no such button: leave the box for the test to see
        } else {
            id = rule->buttonId;
            button = GetDlgItem(box, id);
        }
        ++rule->used;
    } else if (m_unexpected == Unexpected::PressDefault) {
        id = record ? record->defaultId : dialogs::defaultButtonId(box);
        if (id == 0)
            id = IDOK;
        button = GetDlgItem(box, id);
    } else {
        return false;
    }
    std::string what = button ? parseMnemonic(windowText(button)).text : std::to_string(id);
    if (!rule)
        what += " (default)";
    seen.pressed = seen.pressed.empty() ? what : seen.pressed + "; " + what;
    press(box, id, button);
    return true;
}

bool BoxScript::onWait() {
    // Forget boxes that have closed.
    m_met.erase(std::remove_if(m_met.begin(), m_met.end(), [](const auto& m) { return !IsWindow(m.first); }),
                m_met.end());
    HWND box = innermostBox();
    if (!box)
        return false;
    auto it = std::find_if(m_met.begin(), m_met.end(), [box](const auto& m) { return m.first == box; });
    std::size_t index;
    if (it == m_met.end()) {
        m_seen.push_back(describe(box));
        index = m_seen.size() - 1;
        m_met.push_back({box, index});
    } else {
        index = it->second;
        // Pressed already and still open (a dialog that refused its input):
        // only a further rule answers it again.
        if (!m_seen[index].pressed.empty() && !ruleFor(m_seen[index].caption))
            return false;
    }
    if (!answer(box, index))
        return false;
    // What the press did may need the loop to look again (a dialog that
    // stays open has posted nothing): an empty message wakes it.
    auto windows = topLevelWindows();
    if (!windows.empty())
        PostMessage(windows.front(), WM_NULL, 0, 0);
    return true;
}

std::vector<SeenBox> BoxScript::unanswered() const {
    std::vector<SeenBox> out;
    for (const auto& s : m_seen)
        if (s.pressed.empty() || s.pressed.find(" (default)") != std::string::npos)
            out.push_back(s);
    return out;
}

std::vector<std::string> BoxScript::unusedRules() const {
    std::vector<std::string> out;
    for (const auto& r : m_rules)
        if (r.used == 0)
            out.push_back(r.caption);
    return out;
}

void BoxScript::clear() {
    m_rules.clear();
    m_seen.clear();
    m_met.clear();
}

}  // namespace platform::headless

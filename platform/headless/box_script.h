// Answers for the message boxes and dialogs of a flow test, given in
// advance: "when a box captioned X appears, press Y"; for a dialog, also
// "set field N to this text" or "check button N" first. Every box and dialog
// met is recorded (caption, text, icon, buttons) so that a test can assert on
// what the program showed.
//
// The script acts when the program waits: the harness calls onWait() from
// USER's wait hook, each time a loop (the program's own, a modal dialog's, a
// message box's) is about to block. The innermost box or dialog that is
// showing is recorded the first time it is met, then answered by the first
// rule for its caption that has not been used up. Pressing a button is what a
// click on it does: the dialog procedure hears BN_CLICKED.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/user/dialogs/message_box_layout.h"

namespace platform::headless {

enum class BoxKind : std::uint8_t { MessageBox, Dialog };

struct SeenBox {
    BoxKind kind = BoxKind::MessageBox;
    std::string caption;
    std::string text;  // a message box's text; empty for a dialog
    dialogs::BoxIcon icon = dialogs::BoxIcon::None;
    std::vector<std::string> buttons;  // labels without "&", in order
    std::string pressed;               // what the script pressed, empty when nothing
};

// What to do with a box no rule answers.
enum class Unexpected : std::uint8_t {
    Leave,         // leave it showing: the harness's guard fails the waiting test
    PressDefault,  // answer it with its default button and go on
};

class BoxScript {
public:
    BoxScript() = default;
    BoxScript(const BoxScript&) = delete;
    BoxScript& operator=(const BoxScript&) = delete;
    ~BoxScript();

    // Hangs the script on USER's wait hook (after the harness has been made,
    // since making it resets USER); the destructor takes it off again.
    void install();

    struct FieldSetting {
        int id = 0;
        std::optional<std::string> text;  // WM_SETTEXT
        std::optional<UINT> check;        // BM_SETCHECK
    };

    // When a box or dialog with this caption appears, press the button with
    // this label (with or without "&", any case). `times` rules answer that
    // many boxes; 0 answers every one.
    BoxScript& whenBox(std::string caption, std::string button, int times = 1);
    // The same, pressing a control id (IDOK, IDCANCEL or a dialog's own).
    BoxScript& whenBoxId(std::string caption, int buttonId, int times = 1);
    // For a dialog: set fields first, then press.
    BoxScript& whenDialog(std::string caption, std::vector<FieldSetting> fields, int buttonId, int times = 1);

    void setUnexpected(Unexpected policy) { m_unexpected = policy; }

    // Called by the harness each time the program is about to wait.
    // Returns true when it pressed something.
    bool onWait();

    const std::vector<SeenBox>& seen() const { return m_seen; }
    // Boxes that no rule answered.
    std::vector<SeenBox> unanswered() const;
    // Rules that never met their box.
    std::vector<std::string> unusedRules() const;
    void clear();

private:
    struct Rule {
        std::string caption;
        std::string label;  // empty: press by id
        int buttonId = 0;
        std::vector<FieldSetting> fields;
        int remaining = 1;  // 0: without end
        int used = 0;
    };

    Rule* ruleFor(const std::string& caption);
    bool answer(HWND box, std::size_t seenIndex);

    std::vector<Rule> m_rules;
    std::vector<SeenBox> m_seen;
    std::vector<std::pair<HWND, std::size_t>> m_met;  // open boxes already recorded
    Unexpected m_unexpected = Unexpected::Leave;
    bool m_installed = false;
};

}  // namespace platform::headless

// The terminal's input bytes decoded into the layer's key and mouse events.
//
// The decoder is a small state machine that is given the bytes as they are
// read and the time they arrived; it owns no clock and no file, so every form
// can be tested by feeding bytes with made-up times. It understands
//   - plain bytes: printable characters as UTF-8, the control bytes of
//     Ctrl+letter, Enter, Tab, Backspace, and Esc,
//   - the legacy xterm, VT and Linux-console sequences of the cursor, editing
//     and function keys, with the xterm modifier parameter (ESC [ 1 ; 5 A),
//   - the extended key reports: xterm modifyOtherKeys (ESC [ 27 ; m ; c ~)
//     and CSI-u (ESC [ c ; m u),
//   - SGR mouse reports (ESC [ < b ; x ; y M or m) and, for terminals that
//     ignore the SGR request, the old X10 form (ESC [ M b x y),
//   - focus reports (ESC [ I when the terminal gains the focus, ESC [ O when
//     it loses it).
// A lone Esc is told from the start of a sequence by time: when nothing
// follows it within kLoneEscapeWait it is the Esc key. The caller asks for
// deadline() and calls expire() when that time has come without more bytes.
//
// Two fallbacks stand in for keys that legacy terminals cannot send:
// Alt+Enter is taken as Shift+Enter, and Alt+Shift+letter as
// Ctrl+Shift+letter.
#pragma once

#include "platform/user/front_end.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::term {

// A typed character that Windows-1252 cannot hold; the front-end beeps.
struct RefusedInput {
    friend bool operator==(const RefusedInput&, const RefusedInput&) = default;
};

using DecodedInput = std::variant<KeyEvent, MouseEvent, FocusEvent, RefusedInput>;

class InputDecoder {
public:
    static constexpr std::chrono::milliseconds kLoneEscapeWait{25};
    // A sequence that has begun (ESC [ and more) may take a little longer to
    // arrive in full over a slow link.
    static constexpr std::chrono::milliseconds kSequenceWait{100};
    // Two presses of one button on one cell within this time are a double-click.
    static constexpr std::chrono::milliseconds kDoubleClickTime{500};

    std::vector<DecodedInput> feed(std::string_view bytes, Clock::time_point now);

    // The time by which the bytes held back (a lone Esc, a sequence cut short
    // between two reads) must be completed; nullopt when nothing is held.
    std::optional<Clock::time_point> deadline() const;

    // Takes what is held back as typed once the deadline has passed.
    std::vector<DecodedInput> expire(Clock::time_point now);

private:
    enum class Step { Consumed, NeedMore };
    enum class Force { No, Yes };

    void decode(Clock::time_point now, Force force, std::vector<DecodedInput>& out);
    Step decodeOne(std::size_t& pos, Clock::time_point now, Force force, std::vector<DecodedInput>& out);
    Step decodeCharacter(std::size_t& pos, std::uint8_t mods, Force force, std::vector<DecodedInput>& out);
    Step decodeCsi(std::size_t& pos, Clock::time_point now, Force force, std::vector<DecodedInput>& out);
    Step decodeSs3(std::size_t& pos, std::vector<DecodedInput>& out);
    void mouse(MouseEvent event, Clock::time_point now, std::vector<DecodedInput>& out);

    std::string m_pending;
    Clock::time_point m_pendingSince{};

    struct Press {
        MouseButton button = MouseButton::None;
        int col = 0;
        int row = 0;
        Clock::time_point when{};
    };
    std::optional<Press> m_lastPress;
    MouseButton m_buttonDown = MouseButton::None;
};

}  // namespace platform::term

// Which control of a dialog a key moves to, decided over a snapshot of the
// dialog's controls in creation order. The dialog manager builds the snapshot
// from the live windows; keeping the rules apart lets them be tested as
// tables.
//
// - Tab and Shift+Tab go to the next or previous usable control with the
//   tab-stop style, wrapping round.
// - A group runs from a control with the group style up to the next one; the
//   arrows move among the usable controls of the focused control's group.
// - A mnemonic is the character after a single "&" in a control's text. A
//   label (a static) hands its mnemonic to the next usable control after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dialogs {

struct NavControl {
    bool tabStop = false;
    bool group = false;
    bool usable = true;    // visible and enabled
    bool isLabel = false;  // a static text: it never takes the focus
    std::string text;
};

enum class Direction { Forward, Backward };

// The upper-cased mnemonic character of a text, or 0.
char mnemonicOf(std::string_view text);

std::optional<std::size_t> nextTabItem(const std::vector<NavControl>& controls, std::optional<std::size_t> current,
                                       Direction direction);
std::optional<std::size_t> nextGroupItem(const std::vector<NavControl>& controls, std::size_t current,
                                         Direction direction);
// The first and one-past-last index of the group that holds `index`.
std::pair<std::size_t, std::size_t> groupRange(const std::vector<NavControl>& controls, std::size_t index);

// The control that a typed mnemonic selects, searching after `current` and
// wrapping round; a label's mnemonic gives the next usable control.
std::optional<std::size_t> mnemonicTarget(const std::vector<NavControl>& controls, char ch,
                                          std::optional<std::size_t> current);

}  // namespace platform::dialogs

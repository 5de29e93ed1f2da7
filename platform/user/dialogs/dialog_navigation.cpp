/*
 * Each search answers with an index into the caller's vector, or nullopt when nothing qualifies,
 * and changes no control. The vector, or one group of it, is walked as a ring with modular steps.
 * Tab and mnemonic searches try the current control last, so it can be its own answer; the arrow
 * search leaves it out.
 */
#include "platform/user/dialogs/dialog_navigation.h"

#include "platform/user/controls/edit_text.h"

namespace platform::dialogs {

namespace {

bool focusable(const NavControl& c) { return c.usable && !c.isLabel; }

}  // namespace

char mnemonicOf(std::string_view text) {
    // Stopping one short keeps text[i + 1] in range, so a trailing "&" marks nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;  // "&&" is a literal ampersand
            continue;
        }
        return controls::foldUpper(text[i + 1]);
    }
    return 0;
}

std::optional<std::size_t> nextTabItem(const std::vector<NavControl>& controls, std::optional<std::size_t> current,
                                       Direction direction) {
    std::size_t n = controls.size();
    if (n == 0)
        return std::nullopt;
    // Without a current control, the start is placed so that the first step lands on index 0 going
    // forward, or n - 1 going backward.
    std::size_t start = current.value_or(direction == Direction::Forward ? n - 1 : 0);
    for (std::size_t k = 1; k <= n; ++k) {
        // Adding n before subtracting keeps the unsigned value from going below zero: with n = 11,
        // start 1 and k = 2, backward gives 10.
        std::size_t i = direction == Direction::Forward ? (start + k) % n : (start + n - k % n) % n;
        if (focusable(controls[i]) && controls[i].tabStop)
            return i;
    }
    return std::nullopt;
}

// `index` must be below the size; it is not checked here. Control 0 begins a group even without
// the flag.
std::pair<std::size_t, std::size_t> groupRange(const std::vector<NavControl>& controls, std::size_t index) {
    std::size_t first = index;
    while (first > 0 && !controls[first].group)
        --first;
    std::size_t end = index + 1;
    while (end < controls.size() && !controls[end].group)
        ++end;
    return {first, end};
}

std::optional<std::size_t> nextGroupItem(const std::vector<NavControl>& controls, std::size_t current,
                                         Direction direction) {
    if (current >= controls.size())
        return std::nullopt;
    auto [first, end] = groupRange(controls, current);
    std::size_t n = end - first;
    for (std::size_t k = 1; k < n; ++k) {
        std::size_t off = current - first;
        std::size_t i = first + (direction == Direction::Forward ? (off + k) % n : (off + n - k) % n);
        if (focusable(controls[i]))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> mnemonicTarget(const std::vector<NavControl>& controls, char ch,
                                          std::optional<std::size_t> current) {
    std::size_t n = controls.size();
    char want = controls::foldUpper(ch);
    // Controls without a mnemonic yield 0, so a zero character would match them.
    if (n == 0 || want == 0)
        return std::nullopt;
    std::size_t start = current.value_or(n - 1);
    for (std::size_t k = 1; k <= n; ++k) {
        std::size_t i = (start + k) % n;
        const auto& c = controls[i];
        if (!c.usable || mnemonicOf(c.text) != want)
            continue;
        if (!c.isLabel)
            return i;
        // No wrap here: when nothing focusable follows the label, the outer loop goes on to the
        // next match.
        for (std::size_t j = i + 1; j < n; ++j)
            if (focusable(controls[j]))
                return j;
    }
    return std::nullopt;
}

}  // namespace platform::dialogs

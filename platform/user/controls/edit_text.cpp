#include "platform/user/controls/edit_text.h"
#include "platform/kernel/display_text.h"
#include "platform/text_case.h"

#include <algorithm>
#include <limits>

namespace platform::controls {

char foldUpper(char c) {
    // Windows-1252 letters from 0xE0 fold too: this is what the person typed.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x80)
        return text::upperAscii(c);
    if (kernel::utf8Text())  // a byte of a longer character
        return c;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 0x20);
    return c;
}

void EditText::setWidth(std::size_t columns) {
    m_width = columns;
    keepCaretVisible();
}

void EditText::setLimit(std::size_t limit) { m_limit = limit == 0 ? std::numeric_limits<std::size_t>::max() : limit; }

void EditText::setText(std::string_view text) {
    m_text.assign(text);
    m_caret = m_anchor = m_first = 0;
}

void EditText::setSelection(long start, long end) {
    std::size_t n = m_text.size();
    if (start < 0) {
        m_anchor = m_caret;
        return;
    }
    std::size_t s = kernel::boundaryAtOrBefore(m_text, static_cast<std::size_t>(start));
    std::size_t e = end < 0 ? n : kernel::boundaryAtOrBefore(m_text, static_cast<std::size_t>(end));
    m_anchor = std::min(s, e);
    m_caret = std::max(s, e);
    keepCaretVisible();
}

std::size_t EditText::room() const {
    std::size_t kept = m_text.size() - (selectionEnd() - selectionStart());
    std::size_t max = m_limit;
    if (m_scroll == AutoScroll::No && m_width > 0 && !kernel::utf8Text())  // UTF-8 counts cells
        max = std::min(max, m_width);
    return kept >= max ? 0 : max - kept;
}

bool EditText::replaceSelection(std::string_view text) {
    std::string insert(text.substr(0, std::min(text.size(), room())));
    if (insert.size() < text.size())
        insert.resize(kernel::boundaryAtOrBefore(text, insert.size()));
    if (kernel::utf8Text() && m_scroll == AutoScroll::No && m_width > 0) {
        // A field that does not scroll holds what its cells show.
        const std::string_view all(m_text);
        const int kept =
            kernel::textCells(all.substr(0, selectionStart())) + kernel::textCells(all.substr(selectionEnd()));
        insert.resize(kernel::bytesInCells(insert, static_cast<int>(m_width) - kept));
    }
    if (m_upper == UpperCase::Yes)
        std::transform(insert.begin(), insert.end(), insert.begin(), foldUpper);
    if (insert.empty() && !text.empty())
        return false;
    std::size_t s = selectionStart();
    m_text.replace(s, selectionEnd() - s, insert);
    m_caret = m_anchor = s + insert.size();
    keepCaretVisible();
    return insert.size() == text.size();
}

bool EditText::typeChar(char ch) { return replaceSelection(std::string_view(&ch, 1)); }

bool EditText::backspace() {
    if (hasSelection())
        return replaceSelection({}), true;
    if (m_caret == 0)
        return false;
    const std::size_t from = kernel::previousBoundary(m_text, m_caret);
    m_text.erase(from, m_caret - from);
    m_anchor = m_caret = from;
    keepCaretVisible();
    return true;
}

bool EditText::deleteForward() {
    if (hasSelection())
        return replaceSelection({}), true;
    if (m_caret >= m_text.size())
        return false;
    m_text.erase(m_caret, kernel::nextBoundary(m_text, m_caret) - m_caret);
    return true;
}

std::string EditText::selectedText() const {
    return m_text.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditText::moveTo(std::size_t position, Extend extend) {
    m_caret = kernel::boundaryAtOrBefore(m_text, position);
    if (extend == Extend::No)
        m_anchor = m_caret;
    keepCaretVisible();
}

void EditText::moveLeft(Extend extend) {
    if (extend == Extend::No && hasSelection())
        return moveTo(selectionStart(), extend);
    moveTo(kernel::previousBoundary(m_text, m_caret), extend);
}

void EditText::moveRight(Extend extend) {
    if (extend == Extend::No && hasSelection())
        return moveTo(selectionEnd(), extend);
    moveTo(kernel::nextBoundary(m_text, m_caret), extend);
}

void EditText::moveHome(Extend extend) { moveTo(0, extend); }
void EditText::moveEnd(Extend extend) { moveTo(m_text.size(), extend); }
void EditText::placeCaret(std::size_t position, Extend extend) {
    const std::string_view shown = std::string_view(m_text).substr(std::min(m_first, m_text.size()));
    moveTo(m_first + kernel::bytesInCells(shown, static_cast<int>(position)), extend);
}

int EditText::caretColumn() const {
    if (m_caret <= m_first)
        return 0;
    return kernel::textCells(std::string_view(m_text).substr(m_first, m_caret - m_first));
}

void EditText::keepCaretVisible() {
    if (m_width == 0) {
        m_first = 0;
        return;
    }
    // The caret may sit just after the last character, so a full line of
    // `m_width` characters shows m_width - 1 of them with the caret after.
    if (m_caret < m_first) {
        m_first = m_caret;
    } else if (!kernel::utf8Text()) {
        if (m_caret >= m_first + m_width)
            m_first = m_caret - m_width + 1;
    } else {
        while (m_first < m_caret && static_cast<std::size_t>(caretColumn()) >= m_width)
            m_first = kernel::nextBoundary(m_text, m_first);
    }
    if (m_scroll == AutoScroll::No)
        m_first = 0;
}

}  // namespace platform::controls

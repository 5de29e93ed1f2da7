// The text of a single-line edit control, apart from drawing: the characters,
// the selection (an anchor and the caret), the limit, upper-case folding and
// the first visible character. The edit window procedure in edit.cpp turns
// messages and keys into these operations and draws the visible part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::controls {

enum class UpperCase : std::uint8_t { No, Yes };
enum class AutoScroll : std::uint8_t { No, Yes };
enum class Extend : std::uint8_t { No, Yes };

// The upper-case partner of a character: the ASCII letters and the
// Windows-1252 letters with a partner in the same block. An ES_UPPERCASE
// edit folds what is typed with it, and mnemonics are matched with it.
char foldUpper(char c);

class EditText {
public:
    // The limit a control has until EM_LIMITTEXT sets another.
    static constexpr std::size_t kDefaultLimit = 30000;

    EditText(UpperCase upper = UpperCase::No, AutoScroll scroll = AutoScroll::No) : m_upper(upper), m_scroll(scroll) {}

    const std::string& text() const { return m_text; }
    std::size_t caret() const { return m_caret; }
    std::size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    bool hasSelection() const { return m_anchor != m_caret; }
    std::size_t firstVisible() const { return m_first; }
    // The cell the caret stands in, counted from the first visible one.
    int caretColumn() const;

    // The width in characters the control shows; without horizontal
    // scrolling, typing stops at the right edge.
    void setWidth(std::size_t columns);
    // EM_LIMITTEXT: 0 means the largest limit. Text already longer stays.
    void setLimit(std::size_t limit);
    std::size_t limit() const { return m_limit; }

    // WM_SETTEXT: replaces the text as it is given (no folding, no limit, as
    // a program may set what it likes) and puts the caret at the start.
    void setText(std::string_view text);
    // EM_SETSEL: a start of -1 removes the selection; an end past the text,
    // or -1, means the end of the text. The caret goes to the end.
    void setSelection(long start, long end);
    void selectAll() { setSelection(0, -1); }

    // Typing and pasting. Each returns false when nothing could be inserted
    // (the control beeps); a paste that does not fit is cut to what fits.
    bool typeChar(char ch);
    bool replaceSelection(std::string_view text);
    bool backspace();
    bool deleteForward();
    std::string selectedText() const;

    void moveLeft(Extend extend);
    void moveRight(Extend extend);
    void moveHome(Extend extend);
    void moveEnd(Extend extend);
    void placeCaret(std::size_t position, Extend extend);  // a click or drag at a column

private:
    void moveTo(std::size_t position, Extend extend);
    void keepCaretVisible();
    std::size_t room() const;

    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::size_t m_first = 0;
    std::size_t m_width = 0;  // 0 until the control knows its size: no fit rule
    std::size_t m_limit = kDefaultLimit;
    UpperCase m_upper;
    AutoScroll m_scroll;
};

}  // namespace platform::controls

// What a list box knows apart from drawing: its lines, its selection, its
// caret line and its scroll position, with the LB_ messages and the mouse and
// keyboard gestures as operations on them. The window procedure in
// list_box.cpp unpacks messages, draws, and sends notifications; everything
// that can be decided without a window is decided here, so that it can be
// tested as a table.
//
// Three selection modes:
// - Single: at most one line is selected; the caret follows it.
// - Multiple: a click or Space toggles the caret line.
// - Extended: click selects one line, Shift extends from the anchor, Ctrl
//   toggles or adds, a drag extends; arrows move the caret and select (with
//   Shift from the anchor); Ctrl+arrow moves the caret alone.
// In the two multiple-selection modes LB_GETCURSEL answers the caret line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/controls/list_box_items.h"

namespace platform::controls {

enum class SelectionMode : std::uint8_t { Single, Multiple, Extended };
enum class Sorted : std::uint8_t { No, Yes };

enum class ListNav : std::uint8_t { Up, Down, PageUp, PageDown, Home, End };

// Gesture modifiers, as the window procedure reads them from the message.
struct GestureMods {
    bool shift = false;
    bool ctrl = false;
};

constexpr long kListError = -1;    // LB_ERR
constexpr long kListNoSpace = -2;  // LB_ERRSPACE

class ListBoxModel {
public:
    // A box holds at most `capacity` lines; adding one more answers
    // kListNoSpace, as does a line the memory cannot take.
    explicit ListBoxModel(SelectionMode mode = SelectionMode::Single, Sorted sorted = Sorted::No,
                          std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : m_mode(mode), m_sorted(sorted), m_capacity(capacity) {}

    SelectionMode mode() const { return m_mode; }
    bool multiple() const { return m_mode != SelectionMode::Single; }
    const ListBoxItems& items() const { return m_items; }
    std::size_t count() const { return m_items.size(); }

    // ---- The LB_ messages: each returns what the message returns. ----
    long addString(std::string_view text);                      // LB_ADDSTRING
    long insertString(long index, std::string_view text);       // LB_INSERTSTRING; -1 appends
    long deleteString(long index);                              // LB_DELETESTRING: count left
    void resetContent();                                        // LB_RESETCONTENT
    long getText(long index, std::string& out) const;           // LB_GETTEXT: length
    long getTextLength(long index) const;                       // LB_GETTEXTLEN
    long getSel(long index) const;                              // LB_GETSEL
    long setSel(bool select, long index);                       // LB_SETSEL; -1 is every line
    long getCurSel() const;                                     // LB_GETCURSEL
    long setCurSel(long index);                                 // LB_SETCURSEL; -1 clears
    long getSelCount() const;                                   // LB_GETSELCOUNT
    long getSelItems(long room, std::vector<long>& out) const;  // LB_GETSELITEMS
    // LB_SELITEMRANGE: first and last as the two 16-bit words of lParam carry
    // them; a last line before the first is an empty range.
    long selItemRange(bool select, long first, long last);
    long getItemData(long index) const;                // LB_GETITEMDATA
    long setItemData(long index, std::uint32_t data);  // LB_SETITEMDATA
    // LB_FINDSTRING / LB_SELECTSTRING: the first line after `start` (wrapping
    // round) that begins with `prefix`, without regard to case.
    long findString(long start, std::string_view prefix) const;
    long selectString(long start, std::string_view prefix);
    long topIndex() const { return static_cast<long>(m_top); }
    long setTopIndex(long index);

    // ---- Gestures. Each returns true when the selection changed. ----
    bool press(std::size_t index, GestureMods mods);  // left button down on a line
    bool dragTo(std::size_t index);                   // mouse moved with the button held
    bool navigate(ListNav nav, GestureMods mods, std::size_t pageRows);
    bool space(GestureMods mods);
    bool typeChar(char ch);  // jump to the next line starting with ch

    // Puts the caret on a line without changing the selection (a single-
    // selection box selects it, since its caret is its selection).
    void moveCaret(std::size_t index);

    long caret() const { return m_items.empty() ? kListError : static_cast<long>(m_caret); }
    // Scrolls so that the caret line is among the `rows` visible ones.
    void showCaret(std::size_t rows);

private:
    bool valid(long index) const { return index >= 0 && static_cast<std::size_t>(index) < m_items.size(); }
    bool selectOnly(std::size_t index);
    bool selectRangeFromAnchor(std::size_t to, bool clearOthers, bool state);
    bool moveTo(std::size_t index, GestureMods mods);
    void clampPositions();

    ListBoxItems m_items;
    SelectionMode m_mode;
    Sorted m_sorted;
    std::size_t m_capacity;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::size_t m_top = 0;
    long m_single = kListError;  // the selected line of a single-selection box
    bool m_dragState = true;     // what a drag sets the range to
    bool m_dragClears = true;    // whether a drag replaces the selection
};

}  // namespace platform::controls

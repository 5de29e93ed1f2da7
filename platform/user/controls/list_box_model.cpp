#include "platform/user/controls/list_box_model.h"
#include "platform/text_case.h"

#include <algorithm>
#include <new>

namespace platform::controls {

namespace {

// Sorted list boxes order their lines without regard to case.
int compareFolded(std::string_view a, std::string_view b) { return text::compareNoCase(a, b); }

bool startsWithFolded(std::string_view line, std::string_view prefix) { return text::startsWithNoCase(line, prefix); }

}  // namespace

long ListBoxModel::addString(std::string_view text) {
    if (m_items.size() >= m_capacity)
        return kListNoSpace;
    if (m_sorted == Sorted::No)
        return insertString(-1, text);
    // After every line that sorts equal, so equal lines keep their order.
    std::size_t lo = 0, hi = m_items.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (compareFolded(text, m_items.at(mid).text) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return insertString(static_cast<long>(lo), text);
}

long ListBoxModel::insertString(long index, std::string_view text) {
    if (index == -1)
        index = static_cast<long>(m_items.size());
    if (index < 0 || static_cast<std::size_t>(index) > m_items.size())
        return kListError;
    if (m_items.size() >= m_capacity)
        return kListNoSpace;
    try {
        m_items.insert(static_cast<std::size_t>(index), text);
    } catch (const std::bad_alloc&) {
        return kListNoSpace;
    }
    // The single selection stays on its line; the caret and the scroll
    // position stay where they are, so a list built from empty shows its top
    // with the caret on the first line.
    if (m_single != kListError && index <= m_single)
        ++m_single;
    return index;
}

long ListBoxModel::deleteString(long index) {
    if (!valid(index))
        return kListError;
    m_items.erase(static_cast<std::size_t>(index));
    if (m_single == index)
        m_single = kListError;
    else if (m_single > index)
        --m_single;
    auto i = static_cast<std::size_t>(index);
    if (m_caret > i)
        --m_caret;
    if (m_anchor > i)
        --m_anchor;
    clampPositions();
    return static_cast<long>(m_items.size());
}

void ListBoxModel::resetContent() {
    m_items.clear();
    m_caret = m_anchor = m_top = 0;
    m_single = kListError;
}

void ListBoxModel::clampPositions() {
    std::size_t last = m_items.empty() ? 0 : m_items.size() - 1;
    m_caret = std::min(m_caret, last);
    m_anchor = std::min(m_anchor, last);
    m_top = std::min(m_top, last);
}

long ListBoxModel::getText(long index, std::string& out) const {
    if (!valid(index))
        return kListError;
    out = std::string(m_items.at(static_cast<std::size_t>(index)).text.view());
    return static_cast<long>(out.size());
}

long ListBoxModel::getTextLength(long index) const {
    if (!valid(index))
        return kListError;
    return static_cast<long>(m_items.at(static_cast<std::size_t>(index)).text.size());
}

long ListBoxModel::getSel(long index) const {
    if (!valid(index))
        return kListError;
    return m_items.selected(static_cast<std::size_t>(index)) ? 1 : 0;
}

long ListBoxModel::setSel(bool select, long index) {
    if (!multiple())
        return kListError;
    if (index == -1) {
        if (!m_items.empty())
            m_items.setSelectedRange(0, m_items.size() - 1, select);
        return 0;
    }
    if (!valid(index))
        return kListError;
    m_items.setSelected(static_cast<std::size_t>(index), select);
    return 0;
}

long ListBoxModel::getCurSel() const {
    if (multiple())
        return caret();
    return m_single;
}

long ListBoxModel::setCurSel(long index) {
    if (multiple())
        return kListError;
    if (index == -1) {
        if (m_single != kListError)
            m_items.setSelected(static_cast<std::size_t>(m_single), false);
        m_single = kListError;
        return kListError;
    }
    if (!valid(index))
        return kListError;
    selectOnly(static_cast<std::size_t>(index));
    return index;
}

long ListBoxModel::getSelCount() const {
    if (!multiple())
        return kListError;
    return static_cast<long>(m_items.selectedCount());
}

long ListBoxModel::getSelItems(long room, std::vector<long>& out) const {
    out.clear();
    if (!multiple())
        return kListError;
    if (room <= 0)
        return 0;
    for (auto i : m_items.selectedIndexes(static_cast<std::size_t>(room)))
        out.push_back(static_cast<long>(i));
    return static_cast<long>(out.size());
}

long ListBoxModel::selItemRange(bool select, long first, long last) {
    if (!multiple())
        return kListError;
    if (first < 0)
        first = 0;
    if (last < first || m_items.empty())
        return 0;
    if (static_cast<std::size_t>(first) >= m_items.size())
        return kListError;
    auto end = std::min(static_cast<std::size_t>(last), m_items.size() - 1);
    m_items.setSelectedRange(static_cast<std::size_t>(first), end, select);
    return 0;
}

long ListBoxModel::getItemData(long index) const {
    if (!valid(index))
        return kListError;
    return static_cast<long>(m_items.at(static_cast<std::size_t>(index)).data);
}

long ListBoxModel::setItemData(long index, std::uint32_t data) {
    if (!valid(index))
        return kListError;
    m_items.setData(static_cast<std::size_t>(index), data);
    return 0;
}

long ListBoxModel::findString(long start, std::string_view prefix) const {
    std::size_t n = m_items.size();
    if (n == 0)
        return kListError;
    std::size_t from = valid(start) ? static_cast<std::size_t>(start) + 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t i = (from + k) % n;
        if (startsWithFolded(m_items.at(i).text, prefix))
            return static_cast<long>(i);
    }
    return kListError;
}

long ListBoxModel::selectString(long start, std::string_view prefix) {
    long found = findString(start, prefix);
    if (found == kListError)
        return kListError;
    if (multiple()) {
        m_caret = m_anchor = static_cast<std::size_t>(found);
        if (m_mode == SelectionMode::Extended)
            selectOnly(m_caret);
    } else {
        selectOnly(static_cast<std::size_t>(found));
    }
    return found;
}

long ListBoxModel::setTopIndex(long index) {
    if (!valid(index))
        return kListError;
    m_top = static_cast<std::size_t>(index);
    return 0;
}

bool ListBoxModel::selectOnly(std::size_t index) {
    bool changed = false;
    if (m_mode == SelectionMode::Single) {
        if (m_single != static_cast<long>(index)) {
            if (m_single != kListError)
                m_items.setSelected(static_cast<std::size_t>(m_single), false);
            m_items.setSelected(index, true);
            m_single = static_cast<long>(index);
            changed = true;
        }
    } else {
        changed = m_items.selectedCount() != 1 || !m_items.selected(index);
        if (changed) {
            // Moving a selection of one line, the usual step of an arrow
            // key, is done without a walk over the list.
            if (m_items.selectedCount() == 1 && m_caret < m_items.size() && m_items.selected(m_caret))
                m_items.setSelected(m_caret, false);
            else
                m_items.clearSelection();
            m_items.setSelected(index, true);
        }
    }
    m_caret = m_anchor = index;
    return changed;
}

bool ListBoxModel::selectRangeFromAnchor(std::size_t to, bool clearOthers, bool state) {
    std::size_t lo = std::min(m_anchor, to), hi = std::max(m_anchor, to);
    std::size_t before = m_items.selectedCount();
    bool wasLo = m_items.selected(lo), wasHi = m_items.selected(hi);
    if (clearOthers)
        m_items.clearSelection();
    m_items.setSelectedRange(lo, hi, state);
    m_caret = to;
    // A cheap and exact enough test: any change of the count or of the ends
    // of the range; a range over lines already in that state changes nothing.
    return clearOthers || before != m_items.selectedCount() || wasLo != state || wasHi != state;
}

bool ListBoxModel::press(std::size_t index, GestureMods mods) {
    if (index >= m_items.size())
        return false;
    switch (m_mode) {
    case SelectionMode::Single: return selectOnly(index);
    case SelectionMode::Multiple: {
        bool now = !m_items.selected(index);
        m_items.setSelected(index, now);
        m_caret = m_anchor = index;
        return true;
    }
    case SelectionMode::Extended:
        if (mods.shift) {
            // Shift extends from the anchor; with Ctrl the range takes the
            // anchor line's state and the rest of the selection stays.
            bool state = mods.ctrl ? m_items.selected(m_anchor) : true;
            m_dragClears = !mods.ctrl;
            m_dragState = state;
            return selectRangeFromAnchor(index, !mods.ctrl, state);
        }
        if (mods.ctrl) {
            bool now = !m_items.selected(index);
            m_items.setSelected(index, now);
            m_caret = m_anchor = index;
            m_dragClears = false;
            m_dragState = now;
            return true;
        }
        m_dragClears = true;
        m_dragState = true;
        {
            bool wasOnly = m_items.selectedCount() == 1 && m_items.selected(index);
            m_items.clearSelection();
            m_items.setSelected(index, true);
            m_caret = m_anchor = index;
            return !wasOnly;
        }
    }
    return false;
}

bool ListBoxModel::dragTo(std::size_t index) {
    if (m_items.empty())
        return false;
    index = std::min(index, m_items.size() - 1);
    switch (m_mode) {
    case SelectionMode::Single: return selectOnly(index);
    case SelectionMode::Multiple: m_caret = index; return false;
    case SelectionMode::Extended:
        if (index == m_caret)
            return false;
        return selectRangeFromAnchor(index, m_dragClears, m_dragState);
    }
    return false;
}

bool ListBoxModel::moveTo(std::size_t index, GestureMods mods) {
    switch (m_mode) {
    case SelectionMode::Single: return selectOnly(index);
    case SelectionMode::Multiple: m_caret = index; return false;
    case SelectionMode::Extended:
        if (mods.ctrl && !mods.shift) {
            m_caret = index;
            return false;
        }
        if (mods.shift)
            return selectRangeFromAnchor(index, !mods.ctrl, true);
        return selectOnly(index);
    }
    return false;
}

bool ListBoxModel::navigate(ListNav nav, GestureMods mods, std::size_t pageRows) {
    if (m_items.empty())
        return false;
    std::size_t last = m_items.size() - 1;
    std::size_t page = std::max<std::size_t>(pageRows, 2) - 1;
    // A single-selection box with nothing selected starts from its top line.
    std::size_t from = (m_mode == SelectionMode::Single && m_single == kListError) ? m_top : m_caret;
    bool fresh = m_mode == SelectionMode::Single && m_single == kListError;
    std::size_t to = from;
    switch (nav) {
    case ListNav::Up: to = (fresh || from == 0) ? from : from - 1; break;
    case ListNav::Down: to = (fresh || from == last) ? from : from + 1; break;
    case ListNav::PageUp: to = from > page ? from - page : 0; break;
    case ListNav::PageDown: to = std::min(last, from + page); break;
    case ListNav::Home: to = 0; break;
    case ListNav::End: to = last; break;
    }
    return moveTo(to, mods);
}

bool ListBoxModel::space(GestureMods mods) {
    if (m_items.empty())
        return false;
    switch (m_mode) {
    case SelectionMode::Single: return selectOnly(m_single == kListError ? m_top : static_cast<std::size_t>(m_single));
    case SelectionMode::Multiple:
        m_items.setSelected(m_caret, !m_items.selected(m_caret));
        m_anchor = m_caret;
        return true;
    case SelectionMode::Extended:
        if (mods.shift)
            return selectRangeFromAnchor(m_caret, !mods.ctrl, true);
        if (mods.ctrl) {
            m_items.setSelected(m_caret, !m_items.selected(m_caret));
            m_anchor = m_caret;
            return true;
        }
        return selectOnly(m_caret);
    }
    return false;
}

bool ListBoxModel::typeChar(char ch) {
    char text[1] = {ch};
    long start = m_mode == SelectionMode::Single ? m_single : caret();
    long found = findString(start, std::string_view(text, 1));
    if (found == kListError)
        return false;
    return moveTo(static_cast<std::size_t>(found), {});
}

void ListBoxModel::moveCaret(std::size_t index) {
    if (index >= m_items.size())
        return;
    if (m_mode == SelectionMode::Single) {
        selectOnly(index);
        return;
    }
    m_caret = index;
    // With nothing selected there is no range whose end the anchor could
    // be: a Shift gesture then extends from where the caret was put.
    if (m_items.selectedCount() == 0)
        m_anchor = index;
}

void ListBoxModel::showCaret(std::size_t rows) {
    if (rows == 0 || m_items.empty())
        return;
    std::size_t line =
        m_mode == SelectionMode::Single && m_single != kListError ? static_cast<std::size_t>(m_single) : m_caret;
    if (line < m_top)
        m_top = line;
    else if (line >= m_top + rows)
        m_top = line - rows + 1;
}

}  // namespace platform::controls

#include "platform/user/controls/list_box_items.h"

#include <algorithm>
#include <iterator>

namespace platform::controls {

ListBoxItems::Place ListBoxItems::locate(std::size_t index) const {
    // The last chunk whose first line is at or before `index`.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    std::size_t chunk = static_cast<std::size_t>(std::distance(m_starts.begin(), it)) - 1;
    return {chunk, index - m_starts[chunk]};
}

void ListBoxItems::renumberFrom(std::size_t chunk) {
    for (std::size_t c = chunk; c < m_chunks.size(); ++c)
        m_starts[c] = c == 0 ? 0 : m_starts[c - 1] + m_chunks[c - 1].size();
}

const ListBoxItem& ListBoxItems::at(std::size_t index) const {
    Place p = locate(index);
    return m_chunks[p.chunk][p.offset];
}

ListBoxItem& ListBoxItems::mutableAt(std::size_t index) {
    Place p = locate(index);
    return m_chunks[p.chunk][p.offset];
}

void ListBoxItems::setData(std::size_t index, std::uint32_t data) { mutableAt(index).data = data; }

void ListBoxItems::setText(std::size_t index, std::string text) { mutableAt(index).text = std::move(text); }

void ListBoxItems::insert(std::size_t index, ListBoxItem item) {
    if (item.selected)
        ++m_selectedCount;
    if (m_chunks.empty()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(kMaxChunk);
        m_starts.push_back(0);
    }
    Place p = index == m_size ? Place{m_chunks.size() - 1, m_chunks.back().size()} : locate(index);
    auto& chunk = m_chunks[p.chunk];
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset), std::move(item));
    ++m_size;
    if (chunk.size() > kMaxChunk) {
        // Split in halves, so that appending and inserting in the middle both
        // leave room in the chunks around the insertion point.
        std::vector<ListBoxItem> upper;
        upper.reserve(kMaxChunk);
        auto half = chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2);
        std::move(half, chunk.end(), std::back_inserter(upper));
        chunk.erase(half, chunk.end());
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(p.chunk) + 1, std::move(upper));
        m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(p.chunk) + 1, 0);
    }
    renumberFrom(p.chunk + 1);
}

void ListBoxItems::erase(std::size_t index) {
    Place p = locate(index);
    auto& chunk = m_chunks[p.chunk];
    if (chunk[p.offset].selected)
        --m_selectedCount;
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset));
    --m_size;
    if (chunk.empty()) {
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(p.chunk));
        m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(p.chunk));
        renumberFrom(p.chunk);
    } else {
        renumberFrom(p.chunk + 1);
    }
}

void ListBoxItems::clear() {
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
    m_selectedCount = 0;
}

void ListBoxItems::setSelected(std::size_t index, bool selected) {
    auto& item = mutableAt(index);
    if (item.selected == selected)
        return;
    item.selected = selected;
    if (selected)
        ++m_selectedCount;
    else
        --m_selectedCount;
}

void ListBoxItems::setSelectedRange(std::size_t first, std::size_t last, bool selected) {
    if (first > last || last >= m_size)
        return;
    Place p = locate(first);
    std::size_t remaining = last - first + 1;
    for (std::size_t c = p.chunk; c < m_chunks.size() && remaining > 0; ++c) {
        for (std::size_t o = c == p.chunk ? p.offset : 0; o < m_chunks[c].size() && remaining > 0; ++o, --remaining) {
            auto& item = m_chunks[c][o];
            if (item.selected == selected)
                continue;
            item.selected = selected;
            if (selected)
                ++m_selectedCount;
            else
                --m_selectedCount;
        }
    }
}

void ListBoxItems::clearSelection() {
    if (m_selectedCount == 0)
        return;
    for (auto& chunk : m_chunks)
        for (auto& item : chunk)
            item.selected = false;
    m_selectedCount = 0;
}

std::vector<std::size_t> ListBoxItems::selectedIndexes(std::size_t limit) const {
    std::vector<std::size_t> out;
    for (std::size_t c = 0; c < m_chunks.size() && out.size() < limit && out.size() < m_selectedCount; ++c)
        for (std::size_t o = 0; o < m_chunks[c].size() && out.size() < limit; ++o)
            if (m_chunks[c][o].selected)
                out.push_back(m_starts[c] + o);
    return out;
}

}  // namespace platform::controls

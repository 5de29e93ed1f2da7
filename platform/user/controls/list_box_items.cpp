#include "platform/user/controls/list_box_items.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform::controls {

ItemText ListBoxItems::makeText(std::string_view text) {
    ItemText t;
    t.size = static_cast<std::uint32_t>(text.size());
    if (t.size > ItemText::kInline) {
        char* heap = new char[t.size + 1];
        std::memcpy(heap, text.data(), t.size);
        heap[t.size] = '\0';
        std::memcpy(t.storage, &heap, sizeof heap);
    } else {
        std::memcpy(t.storage, text.data(), t.size);
        t.storage[t.size] = '\0';
    }
    return t;
}

void ListBoxItems::freeText(ItemText& text) {
    if (text.size > ItemText::kInline)
        delete[] text.data();
    text.size = 0;
    text.storage[0] = '\0';
}

ListBoxItems::ListBoxItems(ListBoxItems&& other) noexcept
    : m_chunks(std::move(other.m_chunks)),
      m_sums(std::move(other.m_sums)),
      m_size(other.m_size),
      m_selectedCount(other.m_selectedCount) {
    other.m_chunks.clear();
    other.m_sums.clear();
    other.m_size = other.m_selectedCount = 0;
    other.m_lastChunk = kNone;
}

ListBoxItems& ListBoxItems::operator=(ListBoxItems&& other) noexcept {
    if (this != &other) {
        clear();
        m_chunks = std::move(other.m_chunks);
        m_sums = std::move(other.m_sums);
        m_lastChunk = kNone;
        m_size = other.m_size;
        m_selectedCount = other.m_selectedCount;
        other.m_chunks.clear();
        other.m_sums.clear();
        other.m_size = other.m_selectedCount = 0;
        other.m_lastChunk = kNone;
    }
    return *this;
}

ListBoxItems::~ListBoxItems() { clear(); }

ListBoxItems::Place ListBoxItems::locate(std::size_t index) const {
    if (m_lastChunk != kNone && index >= m_lastStart && index - m_lastStart < m_chunks[m_lastChunk].size())
        return {m_lastChunk, index - m_lastStart};
    // Descend the tree: the largest prefix of chunks whose lines all come
    // before `index`.
    std::size_t pos = 0, rest = index;
    std::size_t step = 1;
    while (step * 2 <= m_chunks.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= m_chunks.size() && m_sums[pos + step] <= rest) {
            pos += step;
            rest -= m_sums[pos];
        }
    }
    m_lastChunk = pos;
    m_lastStart = index - rest;
    return {pos, rest};
}

void ListBoxItems::rebuildSums() {
    m_sums.assign(m_chunks.size() + 1, 0);
    for (std::size_t i = 1; i <= m_chunks.size(); ++i) {
        m_sums[i] += m_chunks[i - 1].size();
        std::size_t parent = i + (i & (~i + 1));
        if (parent <= m_chunks.size())
            m_sums[parent] += m_sums[i];
    }
    m_lastChunk = kNone;
}

void ListBoxItems::addToSums(std::size_t chunk, long delta) {
    for (std::size_t i = chunk + 1; i <= m_chunks.size(); i += i & (~i + 1))
        m_sums[i] = static_cast<std::size_t>(static_cast<long>(m_sums[i]) + delta);
    m_lastChunk = kNone;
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

void ListBoxItems::setText(std::size_t index, std::string_view text) {
    auto& item = mutableAt(index);
    ItemText fresh = makeText(text);
    freeText(item.text);
    item.text = fresh;
}

void ListBoxItems::insert(std::size_t index, std::string_view text, std::uint32_t data, bool selected) {
    ListBoxItem item{makeText(text), data, selected};
    if (item.selected)
        ++m_selectedCount;
    if (m_chunks.empty()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(kMaxChunk);
        rebuildSums();
    }
    Place p = index == m_size ? Place{m_chunks.size() - 1, m_chunks.back().size()} : locate(index);
    auto& chunk = m_chunks[p.chunk];
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset), item);
    ++m_size;
    if (chunk.size() > kMaxChunk) {
        // Split in halves, so that appending and inserting in the middle both
        // leave room in the chunks around the insertion point.
        std::vector<ListBoxItem> upper;
        upper.reserve(kMaxChunk);
        auto half = chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2);
        upper.insert(upper.end(), half, chunk.end());
        chunk.erase(half, chunk.end());
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(p.chunk) + 1, std::move(upper));
        rebuildSums();
    } else {
        addToSums(p.chunk, 1);
    }
}

void ListBoxItems::erase(std::size_t index) {
    Place p = locate(index);
    auto& chunk = m_chunks[p.chunk];
    if (chunk[p.offset].selected)
        --m_selectedCount;
    freeText(chunk[p.offset].text);
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset));
    --m_size;
    if (chunk.empty()) {
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(p.chunk));
        rebuildSums();
    } else {
        addToSums(p.chunk, -1);
    }
}

void ListBoxItems::clear() {
    for (auto& chunk : m_chunks)
        for (auto& item : chunk)
            freeText(item.text);
    m_chunks.clear();
    m_sums.clear();
    m_size = 0;
    m_selectedCount = 0;
    m_lastChunk = kNone;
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
    std::size_t start = 0;
    for (std::size_t c = 0; c < m_chunks.size() && out.size() < limit && out.size() < m_selectedCount; ++c) {
        for (std::size_t o = 0; o < m_chunks[c].size() && out.size() < limit; ++o)
            if (m_chunks[c][o].selected)
                out.push_back(start + o);
        start += m_chunks[c].size();
    }
    return out;
}

}  // namespace platform::controls

#include "platform/user/controls/list_box_items.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::controls {

ItemText ListBoxItems::makeText(std::string_view text) {
    ItemText t;
    if (text.size() > ItemText::kInline) {
        const auto length = static_cast<std::uint32_t>(text.size());
        char* block = new char[sizeof length + text.size() + 1];
        std::memcpy(block, &length, sizeof length);
        char* heap = block + sizeof length;
        std::memcpy(heap, text.data(), text.size());
        heap[text.size()] = '\0';
        std::memcpy(t.storage, &heap, sizeof heap);
        t.inlineSize = ItemText::kOnHeap;
    } else {
        std::memcpy(t.storage, text.data(), text.size());
        t.storage[text.size()] = '\0';
        t.inlineSize = static_cast<std::uint16_t>(text.size());
    }
    return t;
}

void ListBoxItems::freeText(ItemText& text) {
    if (text.onHeap())
        delete[](text.data() - sizeof(std::uint32_t));
    text.inlineSize = 0;
    text.storage[0] = '\0';
}

void ListBoxItems::Chunk::reserve(std::size_t size) {
    if (size <= capacity)
        return;
    std::unique_ptr<ListBoxItem[]> grown(new ListBoxItem[size]);
    if (count > 0)
        std::memcpy(grown.get(), lines.get(), count * sizeof(ListBoxItem));
    lines = std::move(grown);
    capacity = size;
}

void ListBoxItems::Chunk::insert(std::size_t k, const ListBoxItem& item) {
    std::memmove(&lines[k + 1], &lines[k], (count - k) * sizeof(ListBoxItem));
    lines[k] = item;
    ++count;
}

void ListBoxItems::Chunk::erase(std::size_t k) {
    std::memmove(&lines[k], &lines[k + 1], (count - k - 1) * sizeof(ListBoxItem));
    --count;
}

ListBoxItems::ListBoxItems(ListBoxItems&& other) noexcept
    : m_chunks(std::move(other.m_chunks)), m_sums(std::move(other.m_sums)), m_size(other.m_size),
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
    if (m_lastChunk != kNone && index >= m_lastStart && index - m_lastStart < m_chunks[m_lastChunk].count)
        return {m_lastChunk, index - m_lastStart};
    // Descend the tree: the largest prefix of chunks whose lines all come
    // before `index`. The steps are chosen without branches, since which way
    // a binary search goes cannot be predicted.
    const std::size_t* sums = m_sums.data();
    std::size_t pos = 0, rest = index;
    for (std::size_t step = (m_sums.size() - 1) / 2; step > 0; step /= 2) {
        std::size_t sum = sums[pos + step];
        bool take = sum <= rest;
        pos += take ? step : 0;
        rest -= take ? sum : 0;
    }
    m_lastChunk = pos;
    m_lastStart = index - rest;
    return {pos, rest};
}

// Room for the chunks and their tree, taken before anything changes: running
// out of memory then leaves the lines as they were, and rebuildSums() cannot
// fail afterwards.
void ListBoxItems::reserveChunks(std::size_t chunks) {
    if (chunks > m_chunks.capacity())
        m_chunks.reserve(std::max(chunks, m_chunks.capacity() * 2));
    m_sums.reserve(std::bit_ceil(std::max<std::size_t>(chunks, 1)) + 1);
}

void ListBoxItems::rebuildSums() {
    std::size_t span = std::bit_ceil(std::max<std::size_t>(m_chunks.size(), 1));
    m_sums.assign(span + 1, 0);
    for (std::size_t i = 1; i <= span; ++i) {
        if (i <= m_chunks.size())
            m_sums[i] += m_chunks[i - 1].count;
        std::size_t parent = i + (i & (~i + 1));
        if (parent <= span)
            m_sums[parent] += m_sums[i];
    }
    m_lastChunk = kNone;
}

void ListBoxItems::addToSums(std::size_t chunk, long delta) {
    std::size_t span = m_sums.size() - 1;
    for (std::size_t i = chunk + 1; i <= span; i += i & (~i + 1))
        m_sums[i] = static_cast<std::size_t>(static_cast<long>(m_sums[i]) + delta);
    m_lastChunk = kNone;
}

const ListBoxItem& ListBoxItems::at(std::size_t index) const {
    Place p = locate(index);
    return m_chunks[p.chunk].line(p.offset);
}

void ListBoxItems::prefetchAround(std::size_t index, std::size_t distance) const {
    if (m_lastChunk == kNone || distance == 0 || index < m_lastStart)
        return;
    // The lines of the found chunk and its two neighbours, as the offsets of
    // [first, last) from the found chunk's first line; those before it wrap
    // round, which the unsigned comparisons below allow for.
    const Chunk* before = m_lastChunk > 0 ? &m_chunks[m_lastChunk - 1] : nullptr;
    const Chunk& here = m_chunks[m_lastChunk];
    const Chunk* after = m_lastChunk + 1 < m_chunks.size() ? &m_chunks[m_lastChunk + 1] : nullptr;
    std::size_t offset = index - m_lastStart;
    auto fetch = [&](std::size_t k) {
        if (k < here.count)
            __builtin_prefetch(&here.line(k));
        else if (after && k >= here.count && k - here.count < after->count)
            __builtin_prefetch(&after->line(k - here.count));
        else if (before && k + before->count < before->count)  // k is before the chunk, within `before`
            __builtin_prefetch(&before->line(k + before->count));
    };
    // A search that rounds its midpoint either way lands one line off.
    for (std::size_t k = offset - distance - 1; k != offset - distance + 2; ++k)
        fetch(k);
    for (std::size_t k = offset + distance - 1; k != offset + distance + 2; ++k)
        fetch(k);
}

ListBoxItem& ListBoxItems::mutableAt(std::size_t index) {
    Place p = locate(index);
    return m_chunks[p.chunk].line(p.offset);
}

void ListBoxItems::setData(std::size_t index, std::uint32_t data) { mutableAt(index).data = data; }

void ListBoxItems::setText(std::size_t index, std::string_view text) {
    auto& item = mutableAt(index);
    ItemText fresh = makeText(text);
    freeText(item.text);
    item.text = fresh;
}

// Halves a full chunk, so that appending and inserting in the middle both
// leave room in the chunks around the insertion point.
void ListBoxItems::splitChunk(std::size_t chunk) {
    Chunk upper;
    upper.reserve(kMaxChunk);
    reserveChunks(m_chunks.size() + 1);
    Chunk& full = m_chunks[chunk];
    std::size_t half = full.count / 2;
    upper.count = full.count - half;
    std::memcpy(upper.lines.get(), full.lines.get() + half, upper.count * sizeof(ListBoxItem));
    full.count = half;
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
    rebuildSums();
}

void ListBoxItems::insert(std::size_t index, std::string_view text, std::uint32_t data, bool selected) {
    if (m_chunks.empty()) {
        Chunk first;
        reserveChunks(1);
        m_chunks.push_back(std::move(first));
        rebuildSums();
    }
    if (index == m_size && m_chunks.back().count == kMaxChunk) {
        // Lines added at the end (a list being built) start a chunk of their
        // own, so that the chunks before stay full.
        Chunk next;
        reserveChunks(m_chunks.size() + 1);
        m_chunks.push_back(std::move(next));
        rebuildSums();
    }
    Place p = index == m_size ? Place{m_chunks.size() - 1, m_chunks.back().count} : locate(index);
    if (m_chunks[p.chunk].count == kMaxChunk) {
        splitChunk(p.chunk);
        std::size_t lowerCount = m_chunks[p.chunk].count;
        if (p.offset > lowerCount) {
            ++p.chunk;
            p.offset -= lowerCount;
        }
    }
    Chunk& chunk = m_chunks[p.chunk];
    if (chunk.count == chunk.capacity)
        chunk.reserve(std::min(kMaxChunk, std::max<std::size_t>(8, chunk.capacity * 2)));
    // Made last, so that running out of memory above leaves no text behind.
    ListBoxItem item{makeText(text), data, selected};
    chunk.insert(p.offset, item);
    ++m_size;
    if (selected)
        ++m_selectedCount;
    addToSums(p.chunk, 1);
}

void ListBoxItems::erase(std::size_t index) {
    Place p = locate(index);
    Chunk& chunk = m_chunks[p.chunk];
    ListBoxItem& item = chunk.line(p.offset);
    if (item.selected)
        --m_selectedCount;
    freeText(item.text);
    chunk.erase(p.offset);
    --m_size;
    if (chunk.count == 0) {
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(p.chunk));
        rebuildSums();
    } else {
        addToSums(p.chunk, -1);
    }
}

void ListBoxItems::clear() {
    for (auto& chunk : m_chunks)
        for (std::size_t k = 0; k < chunk.count; ++k)
            freeText(chunk.line(k).text);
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
        Chunk& chunk = m_chunks[c];
        for (std::size_t k = c == p.chunk ? p.offset : 0; k < chunk.count && remaining > 0; ++k, --remaining) {
            auto& item = chunk.line(k);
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
    for (std::size_t c = 0; c < m_chunks.size() && m_selectedCount > 0; ++c) {
        Chunk& chunk = m_chunks[c];
        for (std::size_t k = 0; k < chunk.count && m_selectedCount > 0; ++k) {
            auto& item = chunk.line(k);
            if (item.selected) {
                item.selected = false;
                --m_selectedCount;
            }
        }
    }
}

std::vector<std::size_t> ListBoxItems::selectedIndexes(std::size_t limit) const {
    std::vector<std::size_t> out;
    std::size_t start = 0;
    for (std::size_t c = 0; c < m_chunks.size() && out.size() < limit && out.size() < m_selectedCount; ++c) {
        const Chunk& chunk = m_chunks[c];
        for (std::size_t k = 0; k < chunk.count && out.size() < limit; ++k)
            if (chunk.line(k).selected)
                out.push_back(start + k);
        start += chunk.count;
    }
    return out;
}

}  // namespace platform::controls

#include "platform/user/controls/list_box_items.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace platform::controls {

void ListBoxItems::Chunk::reserve(std::size_t size) {
    if (size <= capacity)
        return;
    std::unique_ptr<Line[]> grown(new Line[size]);
    if (count > 0)
        std::memcpy(grown.get(), lines.get(), count * sizeof(Line));
    lines = std::move(grown);
    capacity = size;
}

// A line keeps where its text starts in 31 bits; a chunk whose texts would
// pass that has no room, as when memory runs out.
void ListBoxItems::Chunk::makeRoomForText(std::size_t more, std::size_t less) const {
    if (texts.size() - less + more > kMostChunkText)
        throw std::bad_alloc();
}

void ListBoxItems::Chunk::insert(std::size_t k, std::string_view text, std::uint32_t data, bool selected) {
    makeRoomForText(text.size(), 0);
    const std::size_t start = textStart(k);
    // The text first: running out of memory there leaves the chunk as it was.
    texts.insert(start, text);
    std::memmove(&lines[k + 1], &lines[k], (count - k) * sizeof(Line));
    ++count;
    lines[k] = Line{static_cast<std::uint32_t>(start), selected ? 1u : 0u, data};
    for (std::size_t j = k + 1; j < count; ++j)
        lines[j].start += static_cast<std::uint32_t>(text.size());
}

void ListBoxItems::Chunk::replaceText(std::size_t k, std::string_view text) {
    const std::size_t start = lines[k].start;
    const std::size_t old = textStart(k + 1) - start;
    makeRoomForText(text.size(), old);
    texts.replace(start, old, text);
    for (std::size_t j = k + 1; j < count; ++j)
        lines[j].start = static_cast<std::uint32_t>(lines[j].start - old + text.size());
}

void ListBoxItems::Chunk::erase(std::size_t k) {
    const std::size_t start = lines[k].start;
    const std::size_t length = textStart(k + 1) - start;
    texts.erase(start, length);
    std::memmove(&lines[k], &lines[k + 1], (count - k - 1) * sizeof(Line));
    --count;
    for (std::size_t j = k; j < count; ++j)
        lines[j].start -= static_cast<std::uint32_t>(length);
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

ListBoxItem ListBoxItems::at(std::size_t index) const {
    Place p = locate(index);
    const Chunk& chunk = m_chunks[p.chunk];
    const Line& line = chunk.line(p.offset);
    return {{chunk.text(p.offset)}, line.data, line.selected != 0};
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

ListBoxItems::Line& ListBoxItems::mutableAt(std::size_t index) {
    Place p = locate(index);
    return m_chunks[p.chunk].line(p.offset);
}

void ListBoxItems::setData(std::size_t index, std::uint32_t data) { mutableAt(index).data = data; }

void ListBoxItems::setText(std::size_t index, std::string_view text) {
    Place p = locate(index);
    m_chunks[p.chunk].replaceText(p.offset, text);
}

// Halves a full chunk, so that appending and inserting in the middle both
// leave room in the chunks around the insertion point.
void ListBoxItems::splitChunk(std::size_t chunk) {
    Chunk upper;
    upper.reserve(kMaxChunk);
    reserveChunks(m_chunks.size() + 1);
    Chunk& full = m_chunks[chunk];
    std::size_t half = full.count / 2;
    const std::size_t textsAt = full.textStart(half);
    upper.texts.assign(full.texts, textsAt);
    upper.count = full.count - half;
    std::memcpy(upper.lines.get(), full.lines.get() + half, upper.count * sizeof(Line));
    for (std::size_t k = 0; k < upper.count; ++k)
        upper.lines[k].start -= static_cast<std::uint32_t>(textsAt);
    full.texts.resize(textsAt);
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
        // own, so that the chunks before stay full, their texts without
        // room to spare.
        m_chunks.back().texts.shrink_to_fit();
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
    chunk.insert(p.offset, text, data, selected);
    ++m_size;
    if (selected)
        ++m_selectedCount;
    addToSums(p.chunk, 1);
}

void ListBoxItems::erase(std::size_t index) {
    Place p = locate(index);
    Chunk& chunk = m_chunks[p.chunk];
    if (chunk.line(p.offset).selected)
        --m_selectedCount;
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
    m_chunks.clear();
    m_sums.clear();
    m_size = 0;
    m_selectedCount = 0;
    m_lastChunk = kNone;
}

void ListBoxItems::setSelected(std::size_t index, bool selected) {
    auto& item = mutableAt(index);
    if ((item.selected != 0) == selected)
        return;
    item.selected = selected ? 1 : 0;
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
            if ((item.selected != 0) == selected)
                continue;
            item.selected = selected ? 1 : 0;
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
                item.selected = 0;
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

// The lines of a list box: text, item data and selection flag per line.
//
// A file list is built by binary insertion: every line is read back with
// LB_GETTEXT about log2(n) times and placed with LB_INSERTSTRING at an
// explicit index. Both must therefore stay cheap at a hundred thousand lines.
// The lines live in chunks of at most kMaxChunk lines, with the chunk sizes
// summed in a Fenwick tree. Finding line i is a descent of the tree; inserting
// or erasing moves at most one chunk's lines and updates log(chunks) sums (a
// chunk that splits or empties rebuilds the tree, once per many inserts), so
// no call touches every line.
//
// Such a search reads lines scattered over the whole list and waits mostly
// for memory. A chunk keeps its lines in order, so that the last lines a
// search reads are neighbours; and prefetchAround() lets LB_GETTEXT ask for
// the lines a search will read next before it asks for them.
//
// The count of selected lines is kept up to date so that LB_GETSELCOUNT does
// not walk the list either.
//
// The texts of a chunk lie one after another in one block, each line
// keeping only where its text starts, its item data and its selection: a
// file list may hold a million lines, and a fixed room per line costs the
// short lines room they do not use and gives the long ones (a wide name
// column) a heap block each besides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

// A line as read back; its text stays valid until the list changes.
struct ItemText {
    std::string_view text;

    std::string_view view() const { return text; }
    std::size_t size() const { return text.size(); }
    operator std::string_view() const { return text; }
};

struct ListBoxItem {
    ItemText text;
    std::uint32_t data = 0;
    bool selected = false;
};

class ListBoxItems {
public:
    ListBoxItems() = default;
    ListBoxItems(const ListBoxItems&) = delete;
    ListBoxItems& operator=(const ListBoxItems&) = delete;
    ListBoxItems(ListBoxItems&& other) noexcept;
    ListBoxItems& operator=(ListBoxItems&& other) noexcept;
    ~ListBoxItems();

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Indexes must be below size(); the callers check bounds and answer LB_ERR.
    ListBoxItem at(std::size_t index) const;
    void setData(std::size_t index, std::uint32_t data);
    void setText(std::size_t index, std::string_view text);

    // Asks the memory for the lines about `distance` before and after line
    // `index` that share its chunk, so that a binary search finds its next
    // line in the cache. `index` must be the line found last; it only hints,
    // and costs nothing when the lines lie elsewhere.
    void prefetchAround(std::size_t index, std::size_t distance) const;

    // Inserts before `index` (index == size() appends).
    void insert(std::size_t index, std::string_view text, std::uint32_t data = 0, bool selected = false);
    void erase(std::size_t index);
    void clear();

    bool selected(std::size_t index) const { return at(index).selected; }
    void setSelected(std::size_t index, bool selected);
    // Sets every line of [first, last], both within bounds.
    void setSelectedRange(std::size_t first, std::size_t last, bool selected);
    void clearSelection();
    std::size_t selectedCount() const { return m_selectedCount; }
    // The indexes of the selected lines, in order, at most `limit` of them.
    std::vector<std::size_t> selectedIndexes(std::size_t limit) const;

private:
    static constexpr std::size_t kMaxChunk = 512;

    // A chunk's lines in order, in a block that grows by doubling up to
    // kMaxChunk lines, so that a short list takes little memory. The chunk
    // records themselves lie together in m_chunks, small enough to stay in
    // the cache while a search reads lines all over the list; the lines a
    // search reads last are neighbours in memory.
    // Where a line's text starts in its chunk's block, with its data and
    // selection.
    struct Line {
        std::uint32_t start : 31;
        std::uint32_t selected : 1;
        std::uint32_t data;
    };
    static_assert(sizeof(Line) == 8);
    static constexpr std::size_t kMostChunkText = (std::size_t{1} << 31) - 1;

    struct Chunk {
        std::unique_ptr<Line[]> lines;
        std::size_t count = 0;
        std::size_t capacity = 0;
        std::string texts;  // the lines' texts, in order

        Line& line(std::size_t k) { return lines[k]; }
        const Line& line(std::size_t k) const { return lines[k]; }
        std::size_t textStart(std::size_t k) const { return k < count ? lines[k].start : texts.size(); }
        std::string_view text(std::size_t k) const {
            return std::string_view(texts).substr(lines[k].start, textStart(k + 1) - lines[k].start);
        }
        // Makes room for one more line below kMaxChunk.
        void reserve(std::size_t lines);
        void insert(std::size_t k, std::string_view text, std::uint32_t data, bool selected);  // needs count < capacity
        void replaceText(std::size_t k, std::string_view text);  // may throw std::bad_alloc
        void makeRoomForText(std::size_t more, std::size_t less) const;
        void erase(std::size_t k);
    };

    struct Place {
        std::size_t chunk;
        std::size_t offset;
    };
    Place locate(std::size_t index) const;
    void reserveChunks(std::size_t chunks);
    void rebuildSums();
    void addToSums(std::size_t chunk, long delta);
    void splitChunk(std::size_t chunk);
    Line& mutableAt(std::size_t index);

    std::vector<Chunk> m_chunks;
    // Fenwick tree of the chunk sizes, 1-based, over a power of two of
    // chunks (those past the last are empty), so that its descent needs no
    // bounds test.
    std::vector<std::size_t> m_sums;
    std::size_t m_size = 0;
    std::size_t m_selectedCount = 0;
    // The chunk of the last line found and the index of its first line: the
    // last steps of a binary search stay inside one chunk. Any change of the
    // chunks forgets it.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    mutable std::size_t m_lastChunk = kNone;
    mutable std::size_t m_lastStart = 0;
};

}  // namespace platform::controls

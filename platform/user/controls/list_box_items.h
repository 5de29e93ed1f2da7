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
// A line's text is kept inside the line itself when it is short enough (file
// list lines are), so that reading a line during a binary search touches one
// place in memory rather than two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

// A line's text: inline up to kInline characters, on the heap beyond (the
// pointer then sits in the first bytes of `storage`, and the heap block
// holds the length before the text). It is a plain value, so the lines of a
// chunk move with one memmove; ListBoxItems owns the heap part and frees it.
// A line takes one 64-byte cache line, so each line a binary search reads
// costs one memory access; the inline room takes a 50-cell line with a
// character of up to three bytes in it, as a cut long name has.
struct ItemText {
    static constexpr std::size_t kInline = 53;
    static constexpr std::uint16_t kOnHeap = 0xFFFF;

    char storage[kInline + 1] = {};
    std::uint16_t inlineSize = 0;  // kOnHeap for a text on the heap

    bool onHeap() const { return inlineSize == kOnHeap; }
    const char* data() const {
        if (!onHeap())
            return storage;
        const char* heap;
        std::memcpy(&heap, storage, sizeof heap);
        return heap;
    }
    std::size_t size() const {
        if (!onHeap())
            return inlineSize;
        std::uint32_t length;
        std::memcpy(&length, data() - sizeof length, sizeof length);
        return length;
    }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
};

struct alignas(64) ListBoxItem {
    ItemText text;
    std::uint32_t data = 0;
    bool selected = false;
};
static_assert(sizeof(ListBoxItem) == 64);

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
    const ListBoxItem& at(std::size_t index) const;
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
    struct Chunk {
        std::unique_ptr<ListBoxItem[]> lines;
        std::size_t count = 0;
        std::size_t capacity = 0;

        ListBoxItem& line(std::size_t k) { return lines[k]; }
        const ListBoxItem& line(std::size_t k) const { return lines[k]; }
        // Makes room for one more line below kMaxChunk; the only step that
        // can run out of memory.
        void reserve(std::size_t lines);
        void insert(std::size_t k, const ListBoxItem& item);  // needs count < capacity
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
    ListBoxItem& mutableAt(std::size_t index);
    static ItemText makeText(std::string_view text);
    static void freeText(ItemText& text);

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

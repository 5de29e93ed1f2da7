// The lines of a list box: text, item data and selection flag per line.
//
// A file list is built by binary insertion: every line is read back with
// LB_GETTEXT about log2(n) times and placed with LB_INSERTSTRING at an
// explicit index. Both must therefore stay cheap at a hundred thousand lines.
// The lines live in a chunked sequence: short vectors of at most kMaxChunk
// lines, with the index of each chunk's first line kept in a parallel vector.
// Finding line i is a binary search over the chunk starts; inserting or
// erasing moves at most one chunk's lines and renumbers the chunk starts
// after it, so no call touches every line.
//
// The count of selected lines is kept up to date so that LB_GETSELCOUNT does
// not walk the list either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::controls {

struct ListBoxItem {
    std::string text;
    std::uint32_t data = 0;
    bool selected = false;
};

class ListBoxItems {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Indexes must be below size(); the callers check bounds and answer LB_ERR.
    const ListBoxItem& at(std::size_t index) const;
    void setData(std::size_t index, std::uint32_t data);
    void setText(std::size_t index, std::string text);

    // Inserts before `index` (index == size() appends).
    void insert(std::size_t index, ListBoxItem item);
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

    struct Place {
        std::size_t chunk;
        std::size_t offset;
    };
    Place locate(std::size_t index) const;
    void renumberFrom(std::size_t chunk);
    ListBoxItem& mutableAt(std::size_t index);

    std::vector<std::vector<ListBoxItem>> m_chunks;
    std::vector<std::size_t> m_starts;  // index of the first line of each chunk
    std::size_t m_size = 0;
    std::size_t m_selectedCount = 0;
};

}  // namespace platform::controls

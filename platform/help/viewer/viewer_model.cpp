#include "platform/help/viewer/viewer_model.h"

#include <algorithm>

namespace platform::help {

std::vector<Row> wrapLine(const std::string& text, int line, int width) {
    std::vector<Row> rows;
    width = std::max(width, 1);
    int length = static_cast<int>(text.size());
    int start = 0;
    if (length == 0) {
        rows.push_back(Row{line, 0, 0});
        return rows;
    }
    while (start < length) {
        int remaining = length - start;
        if (remaining <= width) {
            rows.push_back(Row{line, start, remaining});
            break;
        }
        // Break at the last blank that keeps the row within the width.
        int cut = -1;
        for (int i = start + width; i > start; --i) {
            if (text[static_cast<std::size_t>(i)] == ' ') {
                cut = i;
                break;
            }
        }
        if (cut < 0) {
            rows.push_back(Row{line, start, width});
            start += width;
            continue;
        }
        int end = cut;
        while (end > start && text[static_cast<std::size_t>(end - 1)] == ' ')
            --end;
        rows.push_back(Row{line, start, end - start});
        start = cut;
        while (start < length && text[static_cast<std::size_t>(start)] == ' ')
            ++start;
    }
    return rows;
}

ViewerModel::ViewerModel(HelpFile file) : m_file(std::move(file)) {}

const Topic* ViewerModel::currentTopic() const {
    if (m_page != Page::Topic || m_topic < 0 || m_topic >= static_cast<int>(m_file.topics.size()))
        return nullptr;
    return &m_file.topics[static_cast<std::size_t>(m_topic)];
}

void ViewerModel::setIndexSelection(int topic) {
    int count = static_cast<int>(m_file.topics.size());
    if (count == 0)
        return;
    m_indexSelection = std::clamp(topic, 0, count - 1);
}

void ViewerModel::go(Page page, int topic) {
    m_history.push_back(Place{m_page, m_topic, m_topRow, m_selectedLink});
    m_page = page;
    m_topic = topic;
    m_topRow = 0;
    m_selectedLink = -1;
    layout();
}

void ViewerModel::showIndex() {
    if (m_page == Page::Index)
        return;
    go(Page::Index, -1);
    // The index shows the topic one came from as the chosen one.
    if (!m_history.empty() && m_history.back().topic >= 0)
        m_indexSelection = m_history.back().topic;
}

void ViewerModel::openTopic(int topic) {
    if (topic < 0 || topic >= static_cast<int>(m_file.topics.size()))
        return;
    if (m_page == Page::Topic && m_topic == topic)
        return;
    go(Page::Topic, topic);
    m_indexSelection = topic;
}

bool ViewerModel::back() {
    if (m_history.empty())
        return false;
    Place place = m_history.back();
    m_history.pop_back();
    m_page = place.page;
    m_topic = place.topic;
    layout();
    m_topRow = place.topRow;
    m_selectedLink = place.selectedLink;
    scrollBy(0);
    if (m_topic >= 0)
        m_indexSelection = m_topic;
    return true;
}

void ViewerModel::setViewSize(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (columns == m_columns && rows == m_viewRows)
        return;
    // Keep the first shown line of text in view across a new wrapping.
    int firstLine = m_topRow < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(m_topRow)].line : 0;
    m_columns = columns;
    m_viewRows = rows;
    layout();
    m_topRow = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].line >= firstLine) {
            m_topRow = static_cast<int>(i);
            break;
        }
    }
    scrollBy(0);
}

void ViewerModel::layout() {
    m_rows.clear();
    const Topic* shown = currentTopic();
    if (!shown)
        return;
    for (std::size_t i = 0; i < shown->lines.size(); ++i) {
        std::vector<Row> wrapped = wrapLine(shown->lines[i], static_cast<int>(i), m_columns);
        m_rows.insert(m_rows.end(), wrapped.begin(), wrapped.end());
    }
}

std::vector<LinkSpan> ViewerModel::linkSpans() const {
    std::vector<LinkSpan> spans;
    const Topic* shown = currentTopic();
    if (!shown)
        return spans;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        for (std::size_t k = 0; k < shown->links.size(); ++k) {
            const Link& link = shown->links[k];
            if (link.line != row.line)
                continue;
            int from = std::max(link.column, row.column);
            int to = std::min(link.column + link.length, row.column + row.length);
            if (from < to)
                spans.push_back(LinkSpan{static_cast<int>(r), from - row.column, to - from, static_cast<int>(k)});
        }
    }
    return spans;
}

void ViewerModel::scrollBy(int rows) {
    int last = std::max(0, static_cast<int>(m_rows.size()) - m_viewRows);
    m_topRow = std::clamp(m_topRow + rows, 0, last);
}

int ViewerModel::rowOfLink(int link) const {
    for (const LinkSpan& span : linkSpans()) {
        if (span.link == link)
            return span.row;
    }
    return -1;
}

void ViewerModel::revealSelectedLink() {
    int row = rowOfLink(m_selectedLink);
    if (row < 0)
        return;
    if (row < m_topRow)
        m_topRow = row;
    else if (row >= m_topRow + m_viewRows)
        m_topRow = row - m_viewRows + 1;
    scrollBy(0);
}

void ViewerModel::nextLink() {
    const Topic* shown = currentTopic();
    if (!shown || shown->links.empty())
        return;
    int count = static_cast<int>(shown->links.size());
    m_selectedLink = m_selectedLink < 0 ? 0 : (m_selectedLink + 1) % count;
    revealSelectedLink();
}

void ViewerModel::previousLink() {
    const Topic* shown = currentTopic();
    if (!shown || shown->links.empty())
        return;
    int count = static_cast<int>(shown->links.size());
    m_selectedLink = m_selectedLink <= 0 ? count - 1 : m_selectedLink - 1;
    revealSelectedLink();
}

bool ViewerModel::followSelected() {
    const Topic* shown = currentTopic();
    if (!shown || m_selectedLink < 0 || m_selectedLink >= static_cast<int>(shown->links.size()))
        return false;
    openTopic(shown->links[static_cast<std::size_t>(m_selectedLink)].target);
    return true;
}

bool ViewerModel::followAt(int column, int row) {
    const Topic* shown = currentTopic();
    if (!shown)
        return false;
    int absolute = m_topRow + row;
    for (const LinkSpan& span : linkSpans()) {
        if (span.row == absolute && column >= span.column && column < span.column + span.length) {
            m_selectedLink = span.link;
            return followSelected();
        }
    }
    return false;
}

}  // namespace platform::help

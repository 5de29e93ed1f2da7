// What the help viewer shows, apart from how it draws it: the index or one
// topic, the topic's text wrapped to the window's width, the chosen link,
// the scroll position and the pages to go back to.
#pragma once

#include <vector>

#include "platform/help/help_file.h"

namespace platform::help {

// One row on screen: `length` characters of the topic's line `line` from
// `column`.
struct Row {
    int line = 0;
    int column = 0;
    int length = 0;
};

// A part of a link on one row, in row coordinates.
struct LinkSpan {
    int row = 0;
    int column = 0;
    int length = 0;
    int link = 0;  // index into the topic's links
};

class ViewerModel {
public:
    enum class Page { Index, Topic };

    explicit ViewerModel(HelpFile file);

    const HelpFile& file() const { return m_file; }
    Page page() const { return m_page; }
    int topic() const { return m_topic; }  // -1 on the index
    const Topic* currentTopic() const;

    // The index page lists the topics; `indexSelection` is the chosen one.
    int indexSelection() const { return m_indexSelection; }
    void setIndexSelection(int topic);

    // Going to a page keeps the current one to come back to.
    void showIndex();
    void openTopic(int topic);
    bool back();
    bool canGoBack() const { return !m_history.empty(); }

    // The text area: its size decides the wrapping and the scrolling.
    void setViewSize(int columns, int rows);
    const std::vector<Row>& rows() const { return m_rows; }
    std::vector<LinkSpan> linkSpans() const;
    int topRow() const { return m_topRow; }
    void scrollBy(int rows);

    int selectedLink() const { return m_selectedLink; }  // -1 for none
    void nextLink();
    void previousLink();
    bool followSelected();
    // Follows the link at a cell of the text area (column and row from its
    // top-left corner, counting the scroll).
    bool followAt(int column, int row);

private:
    struct Place {
        Page page = Page::Index;
        int topic = -1;
        int topRow = 0;
        int selectedLink = -1;
    };

    void go(Page page, int topic);
    void layout();
    void revealSelectedLink();
    int rowOfLink(int link) const;

    HelpFile m_file;
    Page m_page = Page::Index;
    int m_topic = -1;
    int m_indexSelection = 0;
    std::vector<Place> m_history;
    int m_columns = 80;
    int m_viewRows = 20;
    std::vector<Row> m_rows;
    int m_topRow = 0;
    int m_selectedLink = -1;
};

// Wraps a line to `width` columns at blanks where it can, else hard.
std::vector<Row> wrapLine(const std::string& text, int line, int width);

}  // namespace platform::help

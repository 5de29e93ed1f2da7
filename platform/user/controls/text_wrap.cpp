/*
 * Breaks text into lines measured in display cells, not bytes. layoutText cuts at each "\n" and
 * hands the pieces in order to layoutParagraph, which appends its lines to the shared result.
 * Every piece gives at least one line, so empty text yields one empty line and "a\n" yields "a"
 * and an empty line. widestLine then measures such a result.
 */
#include "platform/user/controls/text_wrap.h"

#include <algorithm>

#include "platform/kernel/display_text.h"

namespace platform::controls {

namespace {

// One paragraph (no "\n" inside) into lines.
void layoutParagraph(std::string_view text, std::size_t width, WordWrap wrap, std::vector<std::string>& out) {
    std::string line;
    std::size_t lastBlank = std::string::npos;  // in `line`, the position of the last blank
    for (std::size_t at = 0; at < text.size();) {
        // One character with its marks, which a break never splits.
        const std::size_t end = kernel::nextBoundary(text, at);
        const std::string_view piece = text.substr(at, end - at);
        const char ch = piece.front();
        at = end;
        // Dropping the carriage return makes "\r\n" break like "\n".
        if (ch == '\r')
            continue;
        const std::size_t cells = static_cast<std::size_t>(kernel::textCells(line));
        if (ch == '\t') {
            // The next tab stop strictly past the current cell: with stops every 8 cells, 5 goes
            // to 8 and 8 goes to 16.
            std::size_t next = (cells / kTabColumns + 1) * kTabColumns;
            if (wrap == WordWrap::Yes && width > 0 && next > width) {
                // A tab that crosses the edge ends the line.
                out.push_back(line);
                line.clear();
                lastBlank = std::string::npos;
                continue;
            }
            // Marks the first blank of the tab, so a later break there removes the whole gap.
            lastBlank = line.size();
            line.append(next - cells, ' ');
            continue;
        }
        // The `cells > 0` test keeps a character wider than the line from leaving an empty line
        // before it; it gets a line to itself.
        if (wrap == WordWrap::Yes && width > 0
            && cells + static_cast<std::size_t>(kernel::textCells(piece)) > std::max<std::size_t>(width, 1)
            && cells > 0) {
            if (ch == ' ') {
                // The blank that ends a full line is swallowed by the break.
                out.push_back(line);
                line.clear();
                lastBlank = std::string::npos;
                continue;
            }
            // With width 8, "hello world" is full at "hello wo" when the "r" arrives. The blank at
            // 5 splits it: "hello" goes out and "wo" starts the next line. Without a blank the
            // word is cut at the edge.
            if (lastBlank != std::string::npos) {
                std::string rest = line.substr(lastBlank + 1);
                line.erase(lastBlank);
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                out.push_back(line);
                line = std::move(rest);
                line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                               : line.find_first_not_of(' '));
            } else {
                out.push_back(line);
                line.clear();
            }
            // The old position belonged to the line just put out, so it is looked up again in the
            // carried text.
            lastBlank = std::string::npos;
            for (std::size_t i = 0; i < line.size(); ++i)
                if (line[i] == ' ')
                    lastBlank = i;
        }
        // Recorded before the append, while the size is still the index the blank will have.
        if (ch == ' ')
            lastBlank = line.size();
        line.append(piece);
    }
    out.push_back(line);
}

}  // namespace

std::vector<std::string> layoutText(std::string_view text, std::size_t width, WordWrap wrap) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        layoutParagraph(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start), width,
                        wrap, out);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return out;
}

std::size_t widestLine(const std::vector<std::string>& lines) {
    std::size_t w = 0;
    for (const auto& l : lines)
        w = std::max(w, static_cast<std::size_t>(kernel::textCells(l)));
    return w;
}

}  // namespace platform::controls

/*
 * Splits a text at "\n" and lays out each piece on its own, appending the finished lines to one
 * shared vector. Within a piece the line grows a character at a time, and a break is made only
 * when the next character no longer fits. Because each piece pushes its last line even when that
 * is empty, an empty text gives one empty line and a final "\n" adds another.
 */
#include "platform/user/controls/text_wrap.h"

#include <algorithm>

namespace platform::controls {

namespace {

// One paragraph (no "\n" inside) into lines.
void layoutParagraph(std::string_view text, std::size_t width, WordWrap wrap, std::vector<std::string>& out) {
    std::string line;
    std::size_t lastBlank = std::string::npos;  // in `line`, the position of the last blank
    for (char ch : text) {
        if (ch == '\r')
            continue;
        if (ch == '\t') {
            // The next tab stop strictly after the current column: column 4 gives 8 and column 8
            // gives 16, so a tab adds at least one blank.
            std::size_t next = (line.size() / kTabColumns + 1) * kTabColumns;
            if (wrap == WordWrap::Yes && width > 0 && next > width) {
                // A tab that crosses the edge ends the line.
                out.push_back(line);
                line.clear();
                lastBlank = std::string::npos;
                continue;
            }
            // Points at the first blank of the run; a later break there strips the others from the
            // text carried over.
            lastBlank = line.size();
            line.append(next - line.size(), ' ');
            continue;
        }
        if (wrap == WordWrap::Yes && width > 0 && line.size() >= width) {
            if (ch == ' ') {
                // The blank that ends a full line is swallowed by the break.
                out.push_back(line);
                line.clear();
                lastBlank = std::string::npos;
                continue;
            }
            if (lastBlank != std::string::npos) {
                // With width 9 and "one two three", the line is "one two t" when the "h" arrives
                // and `lastBlank` is 7, so "one two" goes out and "t" starts the next line.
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
            lastBlank = std::string::npos;
            for (std::size_t i = 0; i < line.size(); ++i)
                if (line[i] == ' ')
                    lastBlank = i;
        }
        if (ch == ' ')
            lastBlank = line.size();
        line.push_back(ch);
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
        w = std::max(w, l.size());
    return w;
}

}  // namespace platform::controls

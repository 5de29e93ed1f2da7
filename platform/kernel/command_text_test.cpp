#include "platform/kernel/command_text.h"

#include <gtest/gtest.h>

namespace {

// The spans as the text they cover, with their kinds.
std::vector<std::pair<CommandSpanKind, std::string>> covered(const CommandText& line) {
    std::vector<std::pair<CommandSpanKind, std::string>> parts;
    for (const CommandSpan& span : line.spans())
        parts.emplace_back(span.kind, line.text().substr(span.begin, span.end - span.begin));
    return parts;
}

TEST(CommandText, SpansFollowTheTextThroughAppendPrependAndCut) {
    CommandText switches;
    switches.append("-e ");
    switches.insert("two words", CommandSpanKind::Words);
    switches.insert("", CommandSpanKind::Name);
    switches.append(' ');
    switches.insert("FILE01.TXT FILE02.TXT", CommandSpanKind::Name);

    CommandText line;
    line.append("GREP.EXE ");
    line.append(switches);
    line.prepend("C:\\COMMAND.COM /c ");
    EXPECT_EQ(line.text(), "C:\\COMMAND.COM /c GREP.EXE -e two words FILE01.TXT FILE02.TXT");
    using Pieces = std::vector<std::pair<CommandSpanKind, std::string>>;
    EXPECT_EQ(covered(line),
              (Pieces{{CommandSpanKind::Words, "two words"}, {CommandSpanKind::Name, "FILE01.TXT FILE02.TXT"}}));

    // A cut inside a span keeps its part; spans past the cut go.
    CommandText cut = line;
    cut.truncate(line.text().find("FILE02") - 1);
    EXPECT_EQ(covered(cut), (Pieces{{CommandSpanKind::Words, "two words"}, {CommandSpanKind::Name, "FILE01.TXT"}}));
    cut.truncate(line.text().find("words"));
    EXPECT_EQ(covered(cut), (Pieces{{CommandSpanKind::Words, "two "}}));
    cut.truncate(line.text().find("two"));
    EXPECT_TRUE(cut.spans().empty());
}

}  // namespace

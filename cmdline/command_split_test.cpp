// The split of a typed command into its verb, first argument and rest, and
// the names the built-ins read from them.
#include "cmdline/command_split.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* typed;
    const char* verb;
    const char* first;
    const char* rest;
    std::vector<std::string> names;
};

TEST(CommandSplit, VerbFirstArgumentRestAndNames) {
    const SplitCase cases[] = {
        {"formfeed", "FORMFEED", "", "", {}},
        {"   cd   ..  ", "CD", "..", "", {".."}},
        {"notepad readme.txt", "NOTEPAD", "readme.txt", "", {"readme.txt"}},
        // The rest keeps its blanks and separators as typed; the names do not.
        {"copy a.txt  b:, c:\\x ;;d", "COPY", "a.txt", "b:, c:\\x ;;d", {"a.txt", "b:", "c:\\x", "d"}},
        {"del a.txt,b.txt\tc.txt", "DEL", "a.txt,b.txt\tc.txt", "", {"a.txt,b.txt\tc.txt"}},
        // A quoted first argument keeps its blanks and loses its quotes; an
        // unquoted one ends at the first blank.
        {"find \"two words\" rest of it", "FIND", "two words", "rest of it", {"two words", "rest", "of", "it"}},
        {"find two words", "FIND", "two", "words", {"two", "words"}},
        {"find \"no end", "FIND", "no end", "", {"no end"}},
        {"find \"\" x", "FIND", "", "x", {"x"}},
        {"where \"a b\"c", "WHERE", "a b", "c", {"a b", "c"}},
        {"md x ,; ", "MD", "x", ",; ", {"x"}},
    };
    for (const SplitCase& c : cases) {
        const TypedCommand command = SplitTypedCommand(c.typed);
        EXPECT_EQ(command.Verb, c.verb) << c.typed;
        EXPECT_EQ(command.First, c.first) << c.typed;
        EXPECT_EQ(command.Rest, c.rest) << c.typed;
        EXPECT_EQ(CommandNames(command), c.names) << c.typed;
    }
}

TEST(CommandSplit, ALongCommandWithoutBlanksIsAllVerb) {
    const std::string typed(255, 'x');
    const TypedCommand command = SplitTypedCommand(typed);
    EXPECT_EQ(command.Verb, std::string(255, 'X'));
    EXPECT_TRUE(command.First.empty());
    EXPECT_TRUE(command.Rest.empty());
}

}  // namespace

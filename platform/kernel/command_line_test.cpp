#include "platform/kernel/command_line.h"

#include <gtest/gtest.h>

namespace platform::kernel {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

TEST(CommandLine, SplitsWordsAtBlanksAndKeepsQuotedRuns) {
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"EDIT", {"EDIT"}},
        {"  EDIT   A.TXT\tB.TXT  ", {"EDIT", "A.TXT", "B.TXT"}},
        {"EDIT \"my file.txt\" /S", {"EDIT", "my file.txt", "/S"}},
        {"X a\"b c\"d", {"X", "ab cd"}},
        {"X \"unclosed run", {"X", "unclosed run"}},
        {"X \"\"", {"X", ""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        for (const auto& word : splitCommandWords(c.line))
            words.push_back(word.text);
        EXPECT_EQ(words, c.words) << "line: [" << c.line << "]";
    }
}

TEST(CommandLine, WordsKnowTheirSpanSoTheLineCanBeRebuilt) {
    std::string line = "type  \"a b\" >OUT";
    auto words = splitCommandWords(line);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(line.substr(words[1].begin, words[1].end - words[1].begin), "\"a b\"");
    EXPECT_TRUE(words[1].quoted);
    EXPECT_EQ(line.substr(words[2].begin, words[2].end - words[2].begin), ">OUT");

    auto split = splitProgramWord("  C:\\COMMAND.COM   /c dir > x ");
    EXPECT_EQ(split.program.text, "C:\\COMMAND.COM");
    EXPECT_EQ(split.rest, "/c dir > x ");
}

TEST(CommandLine, ShellQuoteSurvivesEveryCharacter) {
    EXPECT_EQ(shellQuote(""), "''");
    EXPECT_EQ(shellQuote("a b"), "'a b'");
    EXPECT_EQ(shellQuote("it's $(x) `y` \"z\""), "'it'\\''s $(x) `y` \"z\"'");
}

struct HostCase {
    const char* command;
    std::vector<std::string> words;
};

TEST(CommandLine, HostCommandsSplitLikeASimpleShellCommand) {
    const HostCase cases[] = {
        {"less", {"less"}},
        {"  code   -w ", {"code", "-w"}},
        {"emacs -nw --eval '(setq x 1)'", {"emacs", "-nw", "--eval", "(setq x 1)"}},
        {"\"/opt/My Editor/bin/ed\" -x", {"/opt/My Editor/bin/ed", "-x"}},
        {"a\\ b c", {"a b", "c"}},
        {"vi $HOME", {"vi", "$HOME"}},  // no expansion
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitHostCommand(c.command), c.words) << "command: [" << c.command << "]";
}

}  // namespace
}  // namespace platform::kernel

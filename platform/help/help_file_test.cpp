/*
 * Checks the help file reader on texts held in memory and on files in a scratch directory. The
 * in-memory tests give parseHelpFile a text and compare the topics, lines and link positions it
 * returns, or the line and message of the fault. The disk test goes through loadHelpFile, which
 * hands what it reads to the same parser, and uses a second thread to bound the wait on a named
 * pipe.
 */
#include "platform/help/help_file.h"
#include "tests/support/test_prefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace platform::help {
namespace {

using namespace std::literals;

// The reference points into the result, so the result must be a variable that outlives it; a
// temporary would leave it dangling. On an error the test is marked failed but goes on with an
// empty file, so callers assert the number of topics before they index.
const HelpFile& expectFile(const ParseResult& result) {
    if (const auto* error = std::get_if<HelpError>(&result))
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
    static const HelpFile empty;
    const auto* file = std::get_if<HelpFile>(&result);
    return file ? *file : empty;
}

TEST(HelpFile, ReadsTopicsTextAndLinks) {
    const char* text = "@help Test Manual\r\n"
                       "@; a comment line\r\n"
                       "\r\n"
                       "@topic intro Introduction\r\n"
                       "See [[keys]] and [[Mouse|the mouse]] here.\r\n"
                       "@@ starts with an at sign\r\n"
                       "a\tb  \r\n"
                       "literal \\[[ brackets\r\n"
                       "\r\n"
                       "@topic keys Keys\r\n"
                       "Back to [[intro|the start]].\r\n"
                       "@topic mouse Mouse and clicks\r\n";
    ParseResult result = parseHelpFile(text);
    const HelpFile& file = expectFile(result);
    EXPECT_EQ(file.title, "Test Manual");
    ASSERT_EQ(file.topics.size(), 3u);
    EXPECT_EQ(file.find("KEYS"), 1);
    EXPECT_EQ(file.find("nothing"), -1);

    // The tab after "a" is widened to column 8, which takes seven blanks. The blank line before
    // the next topic is dropped.
    const Topic& intro = file.topics[0];
    EXPECT_EQ(intro.title, "Introduction");
    // Trailing blank lines are dropped, tabs expanded, trailing blanks cut.
    ASSERT_EQ(intro.lines, (std::vector<std::string>{
                               "See Keys and the mouse here.",
                               "@ starts with an at sign",
                               "a       b",
                               "literal [[ brackets",
                           }));
    ASSERT_EQ(intro.links.size(), 2u);
    // The first link shows its topic's title, which moves the second one.
    EXPECT_EQ(intro.links[0].column, 4);
    EXPECT_EQ(intro.links[0].length, 4);
    EXPECT_EQ(intro.links[0].target, 1);
    // Column 13 is the length of "See Keys and ". The placeholder "keys" and the title "Keys" are
    // both four long, so the shift for this link is 4 - 4 = 0.
    EXPECT_EQ(intro.links[1].column, 13);
    EXPECT_EQ(intro.links[1].length, 9);
    EXPECT_EQ(intro.links[1].target, 2);
    EXPECT_EQ(intro.lines[0].substr(13, 9), "the mouse");

    EXPECT_EQ(file.topics[1].links.at(0).target, 0);
    EXPECT_TRUE(file.topics[2].lines.empty());
}

TEST(HelpFile, ReportsMalformedFilesByLine) {
    struct Case {
        // A string_view keeps the length of the last case; a plain C string would end at the NUL
        // byte the parser has to find.
        std::string_view text;
        // 0 stands for faults seen only after the whole text was read, as in an empty file. An
        // unknown link target is also found at the end, but carries the line it was written on: 4
        // in the case with the blank line.
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"", 0, "does not begin with an @help"},
        {"Some text\n@help T\n", 1, "does not begin with an @help"},
        {"@topic a A\n", 1, "does not begin with an @help"},
        {"@help\n", 1, "needs the title"},
        {"@help T\n@help U\n", 2, "second @help"},
        {"@help T\n", 0, "no topic"},
        {"@help T\nloose text\n@topic a A\n", 2, "before the first @topic"},
        {"@help T\n@topic\n", 2, "needs a name"},
        {"@help T\n@topic a/b Title\n", 2, "needs a name"},
        {"@help T\n@topic a\n", 2, "has no title"},
        {"@help T\n@topic a A\n@topic A Again\n", 3, "given twice (first on line 2)"},
        {"@help T\n@topic a A\n@picture x\n", 3, "unknown directive \"@picture\""},
        {"@help T\n@topic a A\nsee [[a\n", 3, "not closed"},
        {"@help T\n@topic a A\nsee [[|text]]\n", 3, "needs the name"},
        {"@help T\n@topic a A\nsee [[a|]]\n", 3, "empty text"},
        {"@help T\n@topic a A\n\nsee [[b]]\n", 4, "\"b\", which is no topic"},
        {"@help T\n@topic a A\nbinary\0data\n"sv, 3, "NUL"},
    };
    for (const Case& c : cases) {
        ParseResult result = parseHelpFile(c.text);
        const auto* error = std::get_if<HelpError>(&result);
        ASSERT_NE(error, nullptr) << "accepted: " << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
        EXPECT_NE(error->message.find(c.fragment), std::string::npos) << c.text << " gave: " << error->message;
    }
}

// A large manual: every link, however its name is written, leads to its
// topic, and links without a text of their own show their topic's title at
// the columns the later links of the line are moved to.
TEST(HelpFile, LinksOfAManualWithManyTopicsLeadToTheirTopics) {
    // The name index doubles from 64 slots whenever it would be more than half full, so 20000
    // names take it through ten doublings to 65536.
    constexpr int count = 20000;
    auto name = [](int i) { return "t" + std::to_string(i); };
    std::string text = "@help Many\n";
    for (int i = 0; i < count; ++i) {
        const int next = (i + 1) % count;
        // 7919 and 20000 share no factor, so every topic is the far target exactly once. The
        // largest product, 19999 * 7919, is about 158 million and fits an int.
        const int far = (i * 7919) % count;
        std::string upperFar = name(far);
        upperFar[0] = 'T';
        text += "@topic " + name(i) + " Topic number " + std::to_string(i) + "\n";
        // For i = 0 the title "Topic number 1" replaces the two characters "t1", a shift of 12:
        // the second link moves from column 10 to 22.
        text += "Go to [[" + name(next) + "]], [[" + upperFar + "|far away]] or [[" + name(0) + "]].\n";
    }
    ParseResult result = parseHelpFile(text);
    const HelpFile& file = expectFile(result);
    ASSERT_EQ(file.topics.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Topic& topic = file.topics[static_cast<std::size_t>(i)];
        const int next = (i + 1) % count;
        const int far = (i * 7919) % count;
        const std::string nextTitle = "Topic number " + std::to_string(next);
        const std::string expected = "Go to " + nextTitle + ", far away or Topic number 0.";
        ASSERT_EQ(topic.lines, std::vector<std::string>{expected}) << name(i);
        ASSERT_EQ(topic.links.size(), 3u) << name(i);
        const int targets[] = {next, far, 0};
        const std::string shown[] = {nextTitle, "far away", "Topic number 0"};
        for (std::size_t k = 0; k < 3; ++k) {
            const Link& link = topic.links[k];
            ASSERT_EQ(link.target, targets[k]) << name(i) << " link " << k;
            ASSERT_EQ(
                topic.lines[0].substr(static_cast<std::size_t>(link.column), static_cast<std::size_t>(link.length)),
                shown[k])
                << name(i) << " link " << k;
        }
    }
}

TEST(HelpFile, LoadsFromDiskAndReportsMissingFiles) {
    TestPrefix scratch("helpfile");
    const std::filesystem::path dir = scratch.root();
    { std::ofstream(dir / "good.hlp") << "@help Disk\n@topic one One\ntext\n"; }
    ParseResult good = loadHelpFile((dir / "good.hlp").string());
    const HelpFile& file = expectFile(good);
    EXPECT_EQ(file.title, "Disk");

    for (const auto& missing : {dir / "none.hlp", dir / "none" / "deeper.hlp"}) {
        ParseResult result = loadHelpFile(missing.string());
        const auto* error = std::get_if<HelpError>(&result);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(describeError(*error, "C:\\WINDOWS\\NONE.HLP"),
                  "Cannot show the help file C:\\WINDOWS\\NONE.HLP: the file does not exist.");
    }
    // Neither a directory nor a named pipe is read: the pipe would hold the
    // viewer until something wrote into it. Should the load wait all the
    // same, the guard writes nothing into the pipe after a while, which ends
    // the wait with an empty file instead of hanging the test.
    ASSERT_EQ(mkfifo((dir / "pipe.hlp").c_str(), 0644), 0);
    std::mutex mutex;
    std::condition_variable done;
    bool loaded = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        // The predicate is tested before waiting, so a load that finishes first is not missed;
        // false comes back only if loaded is still false after ten seconds.
        if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return loaded; })) {
            // With O_NONBLOCK this open fails at once when nobody reads the pipe, so the guard
            // cannot hang itself.
            const int writer = ::open((dir / "pipe.hlp").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    });
    for (const auto& notAFile : {dir, dir / "pipe.hlp"}) {
        ParseResult result = loadHelpFile(notAFile.string());
        const auto* error = std::get_if<HelpError>(&result);
        // EXPECT and not ASSERT: an early return would destroy the guard thread unjoined, which
        // calls std::terminate.
        EXPECT_EQ(error ? error->message : "accepted", "it is no regular file") << notAFile;
    }
    {
        // Set under the mutex, so the change cannot fall between the guard's test of loaded and
        // its sleep, where the notify would be lost.
        std::lock_guard lock(mutex);
        loaded = true;
    }
    done.notify_one();
    guard.join();

    HelpError lineError{7, "unknown directive \"@x\""};
    EXPECT_EQ(describeError(lineError, "X.HLP"), "Cannot show the help file X.HLP: line 7: unknown directive \"@x\".");
}

}  // namespace
}  // namespace platform::help

// The setup's reading of a server's answer, on plain data, and the Queue
// line that keeps the choice: names of any length and bytes are listed,
// chosen and stored whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/queue_choices.h"
#include "tests/support/test_prefix.h"

namespace {

using namespace platform::printer;

// The two differ in their letter, so a name put where the paper belongs would show.
const std::string kLong(4000, 'q');
const std::string kPaper(4000, 'm');

// The values that would be stored, not the lines shown, so the default entry comes out as an empty
// string.
std::vector<std::string> queuesOf(const SetupChoices& choices) {
    std::vector<std::string> queues;
    for (const SetupEntry& entry : choices.entries)
        queues.push_back(entry.queue);
    return queues;
}

TEST(QueueChoicesTest, TheServersQueuesAreListedOnceByTheirWholeNames) {
    // Six destinations leave three queues: the instance and the nameless one are dropped, and the
    // second plain "alpha" is a repeat. Four are marked default; the first of those that is a
    // named queue itself is kLong, so it wins over "beta".
    const std::vector<CupsDestination> answer{
        {"alpha", "", false, {{"media", "na_letter_8.5x11in"}}},
        {"alpha", "duplex", true, {}},
        {"", "", true, {}},
        {kLong, "", true, {{"printer-info", std::string(3000, 'i')}, {"media", kPaper}}},
        {"alpha", "", false, {}},
        {"beta", "", true, {}},
    };
    const QueueList list = queueListOf(answer);
    EXPECT_TRUE(list.reached);
    ASSERT_EQ(list.queues.size(), 3u);
    EXPECT_EQ(list.queues[0].name, "alpha");
    EXPECT_EQ(list.queues[0].paper, "na_letter_8.5x11in");
    EXPECT_EQ(list.queues[1].name, kLong);
    EXPECT_EQ(list.queues[1].paper, kPaper);
    EXPECT_EQ(list.queues[2].name, "beta");
    EXPECT_EQ(list.defaultName, kLong) << "an instance's default is not the queue's";

    // Entry 0 is the default destination, so alpha is 1, kLong 2 and beta 3.
    const SetupChoices choices = setupChoices(list, kLong);
    EXPECT_EQ(queuesOf(choices), (std::vector<std::string>{"", "alpha", kLong, "beta"}));
    EXPECT_EQ(choices.selected, 2u);
    EXPECT_EQ(choices.entries[2].shown, kLong + " (default)");
    EXPECT_EQ(choices.entries[2].note, "Queue paper: " + kPaper);
    EXPECT_EQ(choices.entries[0].note, "Queue paper: " + kPaper) << "the default destination's paper";
    // "beta" came without a media option, so there is no paper to tell.
    EXPECT_EQ(choices.entries[3].note, "");
}

TEST(QueueChoicesTest, AQueueChosenBeforeStaysTheChoice) {
    struct Case {
        QueueList list;
        std::string stored;
        std::vector<std::string> queues;
        std::size_t selected;
        std::string note;
    };
    const std::string name300(300, 'q');
    // One queue's real name ends in the very mark the dialog adds to a default, to show that
    // choices are matched by name and not by the line shown.
    const QueueList listed = queueListOf({{"alpha", "", false, {}}, {name300 + " (default)", "", false, {}}});
    // In the third case name300 lacks the ending of the listed queue, so it counts as unlisted and
    // is added as entry 3. The last two tell a server that did not answer from one that answered
    // with no queues.
    const std::vector<Case> cases{
        {listed, "", {"", "alpha", name300 + " (default)"}, 0, ""},
        {listed, name300 + " (default)", {"", "alpha", name300 + " (default)"}, 2, ""},
        {listed, name300, {"", "alpha", name300 + " (default)", name300}, 3, ""},
        {QueueList{}, kLong, {"", kLong}, 1, "No CUPS server answers."},
        {queueListOf({}), "office", {"", "office"}, 1, "The CUPS server has no queues."},
    };
    for (const Case& c : cases) {
        const SetupChoices choices = setupChoices(c.list, c.stored);
        // The length stands for the stored name in a failure's message, as the name may be 4000
        // bytes long.
        EXPECT_EQ(queuesOf(choices), c.queues) << c.stored.size();
        EXPECT_EQ(choices.selected, c.selected) << c.stored.size();
        EXPECT_EQ(choices.entries[choices.selected].note, c.note) << c.stored.size();
    }
}

class QueueSettingTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_prefix.windows()); }
    TestPrefix m_prefix{"queue-setting"};
};

TEST_F(QueueSettingTest, TheQueueLineKeepsAnyNameWithoutALineBreak) {
    // The order matters at the end: the last name here is the one the refused writes below must
    // leave in place.
    for (const std::string& queue :
         {std::string(300, 'q'), kLong, std::string("  blank ends\t"), std::string("\"quoted\""),
          std::string("'single'"), std::string("\""), std::string("a=b ; [c]"), std::string("\"mixed'")}) {
        PrinterSettings settings;
        // A4 is not the struct's default, so reading it back shows that it was really stored.
        settings.paper = Paper::A4;
        settings.queue = queue;
        EXPECT_TRUE(settingsHoldQueue(queue));
        ASSERT_TRUE(writePrinterSettings(settings)) << queue;
        EXPECT_EQ(readPrinterSettings().queue, queue);
        EXPECT_EQ(readPrinterSettings().paper, Paper::A4);
    }
    // A line break would end the line: the name is refused and the
    // settings stay as they were.
    for (const std::string& queue : {std::string("two\nlines"), std::string("cr\rin it")}) {
        // The paper is left at its default, Letter: a refused write that still stored the paper
        // would turn the A4 kept from the loop above into Letter.
        PrinterSettings settings;
        settings.queue = queue;
        EXPECT_FALSE(settingsHoldQueue(queue));
        EXPECT_FALSE(writePrinterSettings(settings));
        EXPECT_EQ(readPrinterSettings().queue, "\"mixed'");
        EXPECT_EQ(readPrinterSettings().paper, Paper::A4);
    }
}

}  // namespace

// Another user owns the directory the list shows (a shared project
// directory, something under /tmp) and, after the listing, swaps it for a
// link to the victim's own files, or moves it away and puts another in its
// place. Every command on a listed entry must then refuse, leaving the
// victim's files exactly as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "menus/keywords.h"
#include "resources/PALVERN.H"
#include "tests/palvern/file_flow_fixture.h"
#include "tests/support/open_hooks.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `root`: its kind, bytes, mode and time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        lstat(it->path().c_str(), &st);
        std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtime);
        if (S_ISREG(st.st_mode))
            facts += " " + TestPrefix::read(it->path());
        entries[fs::relative(it->path(), root).string()] = facts;
    }
    return entries;
}

enum class Swap {
    ForALink,       // the listed directory becomes a link to the victim's
    ForAnother,     // moved away, another directory of the same names put there
    InsideTheOpen,  // swapped for a link at the moment the command opens it
};

struct Command {
    const char* name;
    const char* line;  // the listed entry it runs on
    bool tagged;       // it works on the tagged lines
    std::function<void(platform::headless::BoxScript&)> answers;
};

const char* const kAttributesCaption = "Select all attributes to apply...";

const Command kCommands[] = {
    {"DELDIR", "PROJ", false, [](auto& script) { script.whenBox("DELDIR", "Yes", 2); }},
    {"DELETE", "thesis.tex", false, [](auto& script) { script.whenBox("Delete?", "OK"); }},
    {"SHRED", "thesis.tex", false, [](auto& script) { script.whenBox("Shred?", "OK"); }},
    {"ATTRIB", "thesis.tex", true,
     [](auto& script) {
         script.whenDialog(kAttributesCaption, {{IDC_CHGATTR_READONLY, {}, 1u}}, IDC_CHGATTR_OK);
     }},
    {"TOUCH", "thesis.tex", false, [](auto&) {}},
    {"MOVE", "thesis.tex", false,
     [](auto& script) {
         script.whenDialog("Palvern Move One File", {{IDC_ONEFILEMOVE_DEST, std::string("D:\\"), {}}},
                           IDC_ONEFILEMOVE_OK);
     }},
};

class SwappedDirectory : public FileFlow, public ::testing::WithParamInterface<std::tuple<Swap, int>> {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        // The attacker's directory, as listed: names that match the victim's.
        TestPrefix::write(work / "thesis.tex", "the attacker's");
        chmod((work / "thesis.tex").c_str(), 04777);
        TestPrefix::write(work / "proj" / "plan.txt", "the attacker's plan");
        // The victim's own files elsewhere on the disk.
        home = disk / "home";
        TestPrefix::write(home / "thesis.tex", "the victim's thesis");
        chmod((home / "thesis.tex").c_str(), 0600);
        TestPrefix::write(home / "proj" / "chapter1.txt", "the victim's chapter");
        fs::create_directories(home / "sub");
    }

    void SwapNow(Swap swap) {
        switch (swap) {
        case Swap::ForALink:
            fs::rename(work, disk / "work.old");
            fs::create_directory_symlink(home, work);
            break;
        case Swap::ForAnother:
            fs::rename(work, disk / "work.old");
            fs::create_directories(work / "proj");
            TestPrefix::write(work / "thesis.tex", "another");
            TestPrefix::write(work / "proj" / "plan.txt", "another plan");
            break;
        case Swap::InsideTheOpen: {
            // At the first open of the directory or of anything in it.
            const std::string listed = fs::canonical(work).string();
            auto done = std::make_shared<bool>(false);
            testing_support::setOpenHook([this, listed, done](const std::string& opened, testing_support::Call) {
                if (*done || opened.compare(0, listed.size(), listed) != 0)
                    return;
                *done = true;
                fs::rename(work, disk / "work.old");
                fs::create_directory_symlink(home, work);
            });
            break;
        }
        }
    }

    fs::path home;
};

TEST_P(SwappedDirectory, ACommandOnAListedEntryActsNowhereElse) {
    const auto [swap, which] = GetParam();
    const Command& command = kCommands[which];
    StartWith("", "ITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    ASSERT_GE(Index(command.line), 0);
    const auto victim = Snapshot(home);
    const auto replacement = swap == Swap::ForAnother ? std::map<std::string, std::string>() : victim;

    if (command.tagged)
        Tag({command.line});
    command.answers(run.script());
    run.script().setUnexpected(platform::headless::Unexpected::PressDefault);
    SwapNow(swap);
    KeywordOn(command.line, command.name);
    testing_support::setOpenHook({});

    EXPECT_EQ(Snapshot(home), victim) << command.name;
    if (swap == Swap::ForAnother) {
        EXPECT_EQ(TestPrefix::read(work / "thesis.tex"), "another");
        EXPECT_EQ(TestPrefix::read(work / "proj" / "plan.txt"), "another plan");
    }
    EXPECT_TRUE(run.harness().programRunning());
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Swap, int>>& info) {
    static const char* const swaps[] = {"ForALink", "ForAnother", "InsideTheOpen"};
    return std::string(swaps[static_cast<int>(std::get<0>(info.param))]) + "_"
           + kCommands[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Commands, SwappedDirectory,
                         ::testing::Combine(::testing::Values(Swap::ForALink, Swap::ForAnother, Swap::InsideTheOpen),
                                            ::testing::Range(0, static_cast<int>(std::size(kCommands)))),
                         CaseName);

}  // namespace

namespace {

// ATTRIB looked at the entry by its name and then changed the mode by the
// name: a link put there in between gave the victim's private file the
// attacker's set-id mode. The mode now goes to the entry that was looked at.
TEST_F(FileFlow, AttribChangesTheModeOfTheEntryItLookedAt) {
    TestPrefix::write(work / "mine.txt", "the attacker's");
    chmod((work / "mine.txt").c_str(), 04577);
    const fs::path victim = disk / "private.txt";
    TestPrefix::write(victim, "the victim's");
    chmod(victim.c_str(), 0600);
    StartWith("", "ITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    Tag({"mine.txt"});
    // Read-only off: the owner's write bit added to the mode looked at.
    run.script().whenDialog(kAttributesCaption, {{IDC_CHGATTR_READONLY, {}, 0u}}, IDC_CHGATTR_OK);
    const std::string listed = (fs::canonical(work) / "mine.txt").string();
    auto done = std::make_shared<bool>(false);
    // At the first change of a mode, whatever name the program changes it by.
    testing_support::setOpenHook([&, done](const std::string&, testing_support::Call call) {
        if (*done || call != testing_support::Call::Chmod)
            return;
        *done = true;
        fs::remove(listed);
        fs::create_symlink(victim, listed);
    });
    Keyword("ATTRIB");
    testing_support::setOpenHook({});
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(TestPrefix::read(victim), "the victim's");
}

}  // namespace

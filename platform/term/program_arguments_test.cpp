/*
 * Runs tables of inputs through moduleNameOf() and commandLineOf() and compares the resulting
 * strings. Whether a word with a "/" is taken as a path depends on what exists on the host, so the
 * command-line test first maps a drive onto a directory holding one file and builds its cases from
 * that directory.
 */
#include "platform/term/program_arguments.h"

#include "platform/dos/dos_test_support.h"

#include <gtest/gtest.h>

namespace platform::term {
namespace {

TEST(ProgramArguments, ModuleNameIsTheProgramsNameInCapitals) {
    struct Case {
        const char* argv0;
        const char* expected;
    };
    const Case cases[] = {
        {"build/palvern", "PALVERN"},
        {"/usr/bin/pvinstal", "PVINSTAL"},
        {"PALVERN.EXE", "PALVERN"},
        {"winhelp", "WINHELP"},
        {"", "PROGRAM"},
        {nullptr, "PROGRAM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moduleNameOf(c.argv0), c.expected) << (c.argv0 ? c.argv0 : "(null)");
}

class CommandLine : public dos::testing::PrefixTest {};

TEST_F(CommandLine, HostPathsBecomeDosPathsAndOtherWordsStayAsTheyAre) {
    auto data = root() / "data";
    add_drive('D', data);
    dos::testing::write_bytes(data / "docs" / "readme.txt", "x");
    dos::reset_services();

    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // docs/../docs is normalised before its drive is looked up. new.txt does not exist, but its
    // directory does and its name is a legal short name, so it comes back in capitals.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"C:\\PALVERN.INI"}, "C:\\PALVERN.INI"},
        {{"/TICK", "two"}, "/TICK two"},  // a switch holds a "/" but names no file a drive holds
        {{(data / "docs" / "readme.txt").string()}, "D:\\DOCS\\README.TXT"},
        {{(data / "docs" / ".." / "docs").string()}, "D:\\DOCS"},
        {{(data / "docs" / "new.txt").string()}, "D:\\DOCS\\NEW.TXT"},  // a file to be made
        {{"/C", "/nonexistent-dir/x"}, "/C /nonexistent-dir/x"},
        {{"two words", ""}, "\"two words\" \"\""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (auto& a : c.arguments)
            shown += "[" + a + "]";
        EXPECT_EQ(commandLineOf(c.arguments), c.expected) << shown;
    }
}

}  // namespace
}  // namespace platform::term

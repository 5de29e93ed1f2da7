// The manual that PVINSTAL installs: it must read as a help file, and it must
// document every keyword a user can write in a command's fifth field.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/help/help_file.h"

namespace {

using platform::help::HelpError;
using platform::help::HelpFile;
using platform::help::ParseResult;

const std::string ManualPath = std::string(PALVERN_SOURCE_DIR) + "/resources/help/PALVERN.HLP";

TEST(Manual, ReadsAsAHelpFileAndDocumentsEveryKeyword) {
    ParseResult result = platform::help::loadHelpFile(ManualPath);
    if (const auto* error = std::get_if<HelpError>(&result))
        FAIL() << platform::help::describeError(*error, ManualPath);
    const HelpFile& manual = std::get<HelpFile>(result);

    int keywordsTopic = manual.find("keywords");
    ASSERT_GE(keywordsTopic, 0);
    const auto& lines = manual.topics[static_cast<std::size_t>(keywordsTopic)].lines;

    const char* const keywords[] = {
        "ABOUT",     "ALARM",    "ATTRIB",     "BYNAME",  "COMMAND", "CONFIG",   "COPY",    "DELETE",   "DELDIR",
        "DELIVER",   "DELLOG",   "DIRSIZE",    "EDITINI", "EDITLOG", "EXAMINE",  "EXIT",    "FILECLIP", "FILEINFO",
        "FIND",      "FORMFEED", "HELP",       "HOME",    "INVERT",  "ISCLIP",   "LOSE",    "MAIL",     "MOVE",
        "MOVEHERE",  "ORIGPATH", "PACKING",    "PHONE",   "PICKUP",  "POSITION", "PREFER",  "PRINTER",  "PRINTCLIP",
        "PRINTLIST", "PRINT",    "REBOOT",     "RELOAD",  "REMOVE",  "RENAME",   "RESTART", "SETDATE",  "SHRED",
        "SURRENDER", "SYSDATE",  "EXTENSIONS", "TAGALL",  "TAGGED",  "TOGGLE",   "TOUCH",   "SYSTEM",   "UPDATE",
        "TATTRIB",   "TCOPY",    "TDELETE",    "TMOVE",   "TTOUCH",  "UNTAG",    "WHERE",
    };
    for (const char* keyword : keywords) {
        bool described = false;
        for (const std::string& line : lines) {
            // A row of the table: the keyword, blanks, its description.
            std::string word = "  " + std::string(keyword) + " ";
            if (line.rfind(word, 0) == 0 && line.find_first_not_of(' ', word.size()) != std::string::npos)
                described = true;
        }
        EXPECT_TRUE(described) << keyword << " is not in the manual's keyword table";
    }
}

// The manual names menu and button texts as the reader sees them, without
// the "&" that marks their letter in a menu's definition; only the lines of
// PALVERN.INI it shows as examples hold one.
TEST(Manual, ShowsMenuTextsWithoutTheirLetterMark) {
    ParseResult result = platform::help::loadHelpFile(ManualPath);
    ASSERT_TRUE(std::holds_alternative<HelpFile>(result));
    for (const auto& topic : std::get<HelpFile>(result).topics) {
        for (const std::string& line : topic.lines) {
            const bool iniExample = line.find('{') != std::string::npos || line.find("ITEM ") != std::string::npos;
            for (std::size_t at = line.find('&'); at != std::string::npos; at = line.find('&', at + 1)) {
                const bool marksLetter = at + 1 < line.size() && std::isalnum(static_cast<unsigned char>(line[at + 1]));
                EXPECT_FALSE(marksLetter && !iniExample) << topic.name << ": " << line;
            }
        }
    }
}

}  // namespace

// The [ITEMS] section: from the text of the settings file to menu tables.
//
// The section is read in two passes over the lines after the "[ITEMS]" line.
// The checking pass runs to the end of the file (so it also meets item and
// entry lines of later sections) and records every line that is missing a
// brace group; the building pass stops at the next section heading and fills
// the tables. Reading is pure: the caller shows the problems and builds the
// menu bar from the tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/menu_entry.h"

// Reads of the settings file take at most this many characters; a longer
// line comes in pieces, each counted as a line of its own.
constexpr std::size_t SETTINGS_LINE_PIECE = 511;

// The text cut into the pieces that successive line reads return: each ends
// after its line feed or after SETTINGS_LINE_PIECE characters.
std::vector<std::string> SplitSettingsLines(std::string_view text);

enum class SettingsLineKind {
    ItemsHeading,  // "[ITEMS]" in any case
    Comment,       // ";"
    Heading,       // any other "["
    Item,          // "ITEM" in any case (so "ITEMS" too)
    Entry,         // "{"
    Other,         // anything else, blank lines included
};

// Classifies a line by its first character that is not a blank.
SettingsLineKind ClassifySettingsLine(std::string_view line);

struct MenuTables {
    int ItemCount = 0;
    int EntryCount = 0;
    std::vector<std::string> ItemNames;  // one per item, empty when it had none
    std::vector<int> EntryCounts;        // per item, the entry lines after it
    // Every entry in file order; entry k is offered as command id k + 1.
    // Entries before the first item line belong to no item: they take their
    // ids but no menu shows them.
    std::vector<MenuEntry> Entries;

    // The number of entries that come before the first item line.
    int LeadingEntries() const;
};

enum class MenuProblemKind {
    MissingItemName,     // an item line without a name in braces
    MissingEntryFields,  // an entry line with fewer than five brace groups
};

struct MenuProblem {
    MenuProblemKind Kind;
    int Line;  // counted from 1 at the top of the file
};

struct ItemsReadResult {
    bool FoundItems = false;            // the file has an "[ITEMS]" line
    std::vector<MenuProblem> Problems;  // in line order, from the checking pass
    MenuTables Tables;                  // from the building pass
};

ItemsReadResult ReadItemsSection(const std::vector<std::string>& lines);

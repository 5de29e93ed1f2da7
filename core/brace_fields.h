// The brace-field readers of the settings file.
//
// A command is written as five brace groups, {Name}{DirPath}{ExePath}
// {Switches}{fifth}. Two readers walk such text, each keeping its own
// position between calls, so that a caller reads a line group by group:
//
//  - NextBraceField reads the lines of [ITEMS] and [AUTOEXEC]. A group of
//    blanks reads as empty, a carriage return ends the line, and a stray "{"
//    inside a group is an error.
//  - NextUserField reads the text of a key (User1 to User12, Event1 to
//    Event5). It takes a group exactly as written, blanks included.
//
// ParseEntryFields builds a MenuEntry from such a key text; NamePrefixFlags
// reads the "-", "+" and "$" marks at the start of an [ITEMS] name.
#pragma once

#include <string>

#include "core/menu_entry.h"

// The longest brace group NextBraceField keeps; a longer group is cut to this
// many characters and the rest of it skipped.
constexpr std::size_t MAX_BRACE_FIELD = 255;

// The longest Name of a function key or alarm entry.
constexpr std::size_t MAX_ENTRY_NAME = 18;

// Reads the next brace group. With a line, starts at its beginning (the line
// is copied, so the caller's buffer need not outlive the calls); with
// nullptr, goes on after the group read last. Returns TRUE and the group's
// text in output (empty for a group of blanks), or FALSE with output empty
// when the line ends, or another "{" comes, before the group is closed.
BOOL NextBraceField(std::string& output, const char* line);

// Returns the next brace group of text (nullptr goes on where the previous
// call stopped), unchanged; empty when no further complete group follows.
std::string NextUserField(const char* text);

// Fills entry from a text of five brace groups. Name is cut to 18
// characters; empty groups give absent fields; the fifth group is a show word
// (setting RunMode) or a keyword. Fields are replaced, never merged.
void ParseEntryFields(MenuEntry& entry, const char* text);

// Flag bits of NamePrefixFlags.
constexpr int PREFIX_SEPARATOR = 1;  // "-": a separator before the entry
constexpr int PREFIX_COLUMN = 2;     // "+": a column break before the entry
constexpr int PREFIX_DISABLED = 4;   // "$": shown disabled, cannot be chosen

// The number of prefix characters at the start of name times 256, plus the
// flag bits; 0 for no name.
int NamePrefixFlags(const char* name);

// Sets RunMode from a show word ("FULLSCREEN", "MAXIMIZE", "ICON", "LOAD",
// "NORMAL", "RUN", "HIDE", any case) and returns TRUE; FALSE for any other
// text, leaving RunMode alone.
BOOL ApplyShowWord(MenuEntry& entry, const std::string& word);

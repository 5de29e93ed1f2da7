// How a typed command falls apart: its verb, its first argument and the
// rest, and the names of a built-in that takes several.
//
// The verb is the text up to the first blank, in upper case. The first
// argument follows it; written in double quotes it may hold blanks (the
// quotes are not part of it, and a missing closing quote ends it at the end
// of the text). The rest is everything after it, as typed. A built-in that
// takes several names reads them from the first argument and then from the
// rest, split at blanks, commas, carriage returns, tabs and semicolons; a run
// of those counts as one separator, so no name is ever empty. With long
// names a name of the rest may be written in double quotes too, blanks and
// all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TypedCommand {
    std::string Verb;
    std::string First;
    std::string Rest;
    bool QuotedNames = false;  // the rest's names may be quoted
};

TypedCommand SplitTypedCommand(std::string_view text, bool quotedNames = false);

// The rest as one name (MOVE's destination): as typed, or with long names
// without the double quotes around it.
std::string RestAsOneName(const TypedCommand& command);

// The first argument, when there is one, and every name of the rest.
std::vector<std::string> CommandNames(const TypedCommand& command);

// The names of the rest alone (COPY's destinations).
std::vector<std::string> RestNames(const TypedCommand& command);

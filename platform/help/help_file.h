// The layer's help file format and its reader.
//
// A help file is plain text in the ANSI code page, with DOS or Unix line
// ends. Lines that begin with "@" are directives; every other line is text of
// the topic above it:
//
//     @help Palvern Help          the first directive: the file's title
//     @; a comment                ignored
//     @topic keys Keys and mouse  starts the topic named "keys", titled
//                                 "Keys and mouse"
//     Press F1 for [[index]].     text; a link shows the title of its topic
//     See [[keys|the keys]].      a link with a text of its own
//     @@ at the start             a text line that begins with "@"
//     \[[ not a link              a literal "[["
//
// Topic names are letters, digits, "-" and "_", matched without regard to
// case. Text lines are kept as written (trailing blanks dropped, tabs
// expanded to the next multiple of 8), so a topic may hold tables and
// examples; a viewer wraps lines that are wider than its window.
//
// The file's index is the list of its topics in the order the file gives
// them. A file is malformed when it does not begin with "@help", holds text
// before its first topic, an unknown directive, a topic without a name or a
// title, a name given twice, an unclosed link, a link to a topic it does not
// hold, or no topic at all; the reader then names the line and the fault.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::help {

// A link inside a topic's text: `length` characters from `column` of
// `line`, leading to the topic `target` (an index into HelpFile::topics).
struct Link {
    int line = 0;
    int column = 0;
    int length = 0;
    int target = 0;
};

struct Topic {
    std::string name;
    std::string title;
    std::vector<std::string> lines;  // the text with each link shown by its text
    std::vector<Link> links;         // in reading order
};

struct HelpFile {
    std::string title;
    std::vector<Topic> topics;

    // The topic of that name (without regard to case), or -1.
    int find(std::string_view name) const;
};

struct HelpError {
    int line = 0;  // 0 when the fault is not on one line
    std::string message;
};

using ParseResult = std::variant<HelpFile, HelpError>;

// Reads a help file from its text.
ParseResult parseHelpFile(std::string_view text);

// Reads a help file from a host path; a missing or unreadable file is an
// error too.
ParseResult loadHelpFile(const std::string& hostPath);

// The message a viewer shows for an error, naming the file.
std::string describeError(const HelpError& error, std::string_view shownName);

}  // namespace platform::help

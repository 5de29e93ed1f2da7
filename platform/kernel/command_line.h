// Splitting command lines: the DOS line a program hands to WinExec, and the
// host commands that SYSTEM.INI and the editor variables name.
//
// A DOS command line is words separated by blanks and tabs; a double-quoted
// run keeps its blanks inside one word. Each word remembers where it stood
// in the line, so that a line meant for the shell can be rebuilt with some
// words replaced and the rest of the user's text left exactly as typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

struct CommandWord {
    std::string text;       // without the quotes
    std::size_t begin = 0;  // the word's span in the line, quotes included
    std::size_t end = 0;
    bool quoted = false;  // the word held a double-quoted run
};

std::vector<CommandWord> splitCommandWords(std::string_view line);

// The first word of the line and the text after it, its leading blanks
// dropped.
struct ProgramAndRest {
    CommandWord program;
    std::string rest;
};
ProgramAndRest splitProgramWord(std::string_view line);

// The text as one word for sh: in single quotes, each ' written as '\''.
std::string shellQuote(std::string_view text);

// A host command as SYSTEM.INI or $EDITOR gives it ("less -R", "code -w"),
// split into argv words the way sh would split a simple command: blanks
// separate words, '...' keeps everything, "..." and \ escape. No expansion
// of any kind takes place.
std::vector<std::string> splitHostCommand(std::string_view command);

}  // namespace platform::kernel

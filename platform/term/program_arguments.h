// What main() hands a program on the layer: its module name and its command
// line, made from the host's argv.
#pragma once

#include <string>
#include <vector>

namespace platform::term {

// The module name from the name the program was started by: "PALVERN" for
// build/palvern or PALVERN.EXE.
std::string moduleNameOf(const char* argv0);

// The arguments after the program's name as the one command-line string a
// Windows program receives. A host path (a word with a "/") becomes the DOS
// path of that file where a drive holds it; a word with blanks is quoted so
// that it stays one word.
std::string commandLineOf(const std::vector<std::string>& arguments);

}  // namespace platform::term

// The file list's lines as the tests expect them: a directory line starts
// with a blank and shows "<Dir>" where a file shows its size; a file line
// starts with the no-break character. `name12` is the name padded to twelve
// columns, `size8` the size right-aligned in eight, and `rest` the date,
// time and attribute columns.
#pragma once

#include <string>

inline std::string Dir(const char* name12, const char* rest) { return std::string(" ") + name12 + "    <Dir>" + rest; }

inline std::string File(const char* name12, const char* size8, const char* rest) {
    std::string line = "\xA0";
    line += name12;
    line += " ";
    line += size8;
    line += rest;
    return line;
}

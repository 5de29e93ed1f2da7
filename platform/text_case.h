// Case folding of ASCII letters, the one way the layer and the programs on it
// fold case.
//
// DOS names, INI sections and keys, class names, program words and mnemonics
// compare with only 'a'..'z' and 'A'..'Z' folded; every other byte, the ones
// from 0x80 up included, stays as it is. The C library's toupper, tolower and
// strcasecmp follow the process's locale (under a Turkish one 'i' does not
// become 'I'), so nothing here calls them. Header-only, so that every layer
// from dos up can use it without a dependency.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

inline std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// Which case letters are folded to before an ordering compares them. It
// decides only where the six bytes between 'Z' and 'a' ([ \ ] ^ _ `) sort
// against the letters: before them when folding to lower case, after them
// when folding to upper case.
enum class FoldTo { Upper, Lower };

constexpr char foldAscii(char c, FoldTo fold) { return fold == FoldTo::Upper ? upperAscii(c) : lowerAscii(c); }

// Like strcmp with the letters folded: below zero, zero or above, comparing
// bytes as unsigned.
constexpr int compareNoCase(std::string_view a, std::string_view b, FoldTo fold = FoldTo::Upper) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldAscii(a[i], fold));
        const auto y = static_cast<unsigned char>(foldAscii(b[i], fold));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

constexpr bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace platform::text

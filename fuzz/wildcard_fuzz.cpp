// The tagging's wildcard match on any name and pattern.
#include <cstdint>
#include <string>
#include <vector>

#include "filepanel/tagging.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The name, then the pattern.
    std::vector<std::string> parts = fuzz::split_input(data, size, 2);
    parts.resize(2);
    const int match = MatchWildcard(parts[0].c_str(), parts[1].c_str());
    if (match != 0 && match != 1)
        __builtin_trap();
    // A pattern without wildcards, and without the final period that is
    // dropped, matches itself. (Both are C strings: they end at a NUL.)
    const std::string pattern = parts[1].c_str();
    if (!pattern.empty() && pattern.find_first_of("*?") == std::string::npos && pattern.back() != '.'
        && !MatchWildcard(pattern.c_str(), pattern.c_str()))
        __builtin_trap();
    return 0;
}

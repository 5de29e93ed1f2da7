// What the fuzz targets share: a private prefix for the services that touch
// files, and the cutting of one input into several texts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/dos/prefix.h"

namespace fuzz {

// Makes a fresh directory under TMPDIR (else /tmp), points PALVERN_PREFIX
// and HOME into it and sets the DOS services up there, with drive C current
// (its root the current directory there). Returns drive C's host directory.
// The directory stays: libFuzzer ends a run with _Exit, so nothing runs at
// exit. `make fuzz` and the corpus tests give each target a TMPDIR of its own
// in the build directory, emptied before each run.
inline std::filesystem::path private_prefix(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("palvern-fuzz-" + std::string(tag) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "home");
    ::setenv("PALVERN_PREFIX", (root / "prefix").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("TMUX");
    ::unsetenv("DISPLAY");
    platform::dos::reset_services();
    if (!platform::dos::ensure_prefix().ok())
        throw std::runtime_error("cannot set the prefix up");
    const std::filesystem::path driveC = root / "prefix" / "drive_c";
    // The services take their start directory from the host working
    // directory when they set themselves up; the fuzzer's own paths (the
    // corpus, the artifacts) stay relative to the one it was started in.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(driveC);
    platform::dos::reset_services();
    (void)platform::dos::start_directory();
    std::filesystem::current_path(started);
    return driveC;
}

// The input as texts separated by NUL bytes; a text may hold anything else.
inline std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t most) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < most)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

}  // namespace fuzz

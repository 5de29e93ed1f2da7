// KERNEL's profile services on a file of any bytes: the lists of sections
// and keys, every value as text and as a number, then a write.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/kernel/profile.h"

namespace {

std::string g_file;

// The names of a list the profile services return: each ends in a NUL, and
// one more NUL ends the list.
std::vector<std::string> names_of(const char* list) {
    std::vector<std::string> names;
    for (const char* p = list; *p; p += names.back().size() + 1)
        names.emplace_back(p);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = (fuzz::private_prefix("profile") / "FUZZ.INI").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file's bytes, then the section, key and value of a write (C
    // strings, so they end at their first NUL).
    std::vector<std::string> parts = fuzz::split_input(data, size, 4);
    parts.resize(4);
    std::ofstream(g_file, std::ios::binary | std::ios::trunc) << parts[0];

    const char* file = g_file.c_str();
    std::vector<char> buffer(512);
    // A small buffer as well as a large one: the lists are cut to fit.
    for (int room : {1, 2, 7, 512}) {
        GetPrivateProfileString(nullptr, nullptr, "", buffer.data(), room, file);
        GetPrivateProfileString(parts[1].c_str(), nullptr, "", buffer.data(), room, file);
    }
    GetPrivateProfileString(nullptr, nullptr, "", buffer.data(), static_cast<int>(buffer.size()), file);
    for (const std::string& section : names_of(buffer.data())) {
        std::vector<char> keys(512);
        GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), static_cast<int>(keys.size()), file);
        for (const std::string& key : names_of(keys.data())) {
            std::vector<char> value(64);
            GetPrivateProfileString(section.c_str(), key.c_str(), "def  ", value.data(), static_cast<int>(value.size()),
                                    file);
            GetPrivateProfileInt(section.c_str(), key.c_str(), -1, file);
        }
    }
    WritePrivateProfileString(parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), file);
    GetPrivateProfileString(parts[1].c_str(), parts[2].c_str(), nullptr, buffer.data(), static_cast<int>(buffer.size()),
                            file);
    WritePrivateProfileString(parts[1].c_str(), parts[2].c_str(), nullptr, file);
    WritePrivateProfileString(parts[1].c_str(), nullptr, nullptr, file);
    return 0;
}

// The INI text of the DOS services: reading every section and key of any
// bytes, then the two edits.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file's text, then the section, key and value of the edits.
    std::vector<std::string> parts = fuzz::split_input(data, size, 4);
    parts.resize(4);
    platform::dos::IniText ini(parts[0]);
    for (const std::string& section : ini.sections())
        for (const std::string& key : ini.keys(section))
            (void)ini.value(section, key);
    (void)ini.value(parts[1], parts[2]);
    ini.set(parts[1], parts[2], &parts[3]);
    // A clean name and value read back as written: names of one line
    // without brackets, "=" or a leading ";", nor blanks around them, and a
    // value of one line without blanks around it or quotes at both ends.
    const auto clean = [](const std::string& text, const char* refused) {
        return !text.empty() && text.find_first_of(refused) == std::string::npos && text.front() != ' '
               && text.back() != ' ' && text.front() != '\t' && text.back() != '\t';
    };
    const std::string& value = parts[3];
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.front() == value.back();
    if (clean(parts[1], "[]\r\n;=") && clean(parts[2], "[]\r\n;=") && clean(value, "\r\n") && !quoted
        && ini.value(parts[1], parts[2]) != value)
        __builtin_trap();
    ini.set(parts[1], parts[2], nullptr);
    ini.remove_section(parts[1]);
    (void)ini.sections();
    return 0;
}

// The INI text of the DOS services: reading every section and key of any
// bytes, then the two edits.
#include <cstdint>
#include <string>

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
    (void)ini.value(parts[1], parts[2]);
    ini.set(parts[1], parts[2], nullptr);
    ini.remove_section(parts[1]);
    (void)ini.sections();
    return 0;
}

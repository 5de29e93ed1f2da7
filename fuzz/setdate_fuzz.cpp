// SETDATE's date and time fields on any text.
#include <cstdint>
#include <string>
#include <vector>

#include "fileops/file_dialogs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The date field's text, then the time field's.
    std::vector<std::string> parts = fuzz::split_input(data, size, 2);
    parts.resize(2);
    SetDateValues values;
    DateRejection date = ReadDateText(parts[0], values);
    DateRejection time = ReadTimeText(parts[1], values);
    if (!date.Caption || !date.Text || !time.Caption || !time.Text)
        __builtin_trap();
    // Accepted fields give values a file date can hold.
    if (!*date.Caption
        && (values.Month < 1 || values.Month > 12 || values.Day < 1 || values.Day > 31 || values.Year < 0
            || values.Year > 127))
        __builtin_trap();
    if (!*time.Caption && (values.Hour < 0 || values.Hour > 23 || values.Minute < 0 || values.Minute > 59))
        __builtin_trap();
    return 0;
}

#include "output/print_layout.h"

#include <cstdio>

#include "output/list_export.h"

int PrintCharsPerLine(int kind, int lineSize) {
    switch (kind) {
    case FILES_LIST: return 80;
    case FIND_LIST: return lineSize + 20;
    case WHERE_LIST: return 90;
    default: return lineSize;
    }
}

bool PrintFixedPitch(int kind, bool textFixed) {
    return kind == TAGGED_FILES_KIND || kind == CLIPBOARD_TEXT ? textFixed : true;
}

PrintFontUnits PrintFontSizes(int usableWidth, int charsPerLine, bool numberedFile) {
    PrintFontUnits units;
    units.HeadingUnit = usableWidth / 80;
    const int columns = numberedFile ? charsPerLine + 5 : charsPerLine;
    units.TextWidth = columns > 0 ? usableWidth / columns : 0;
    return units;
}

PageRows PrintPageRows(int linesPerPage, bool headings, bool pageNumbers) {
    return {headings ? 5 : 2, linesPerPage - (pageNumbers ? 5 : 2)};
}

std::string PrintClockText(int hour, int minute, bool hour24) {
    const char* suffix = "";
    if (!hour24) {
        suffix = hour > 12 ? "pm" : "am";
        if (hour > 12)
            hour -= 12;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d%s", hour, minute, suffix);
    return text;
}

std::string PrintedHeading(const std::tm& now, bool hour24) {
    char text[64];
    std::snprintf(text, sizeof text, "Printed  %02d/%02d/%02d  %s", now.tm_mon + 1, now.tm_mday, now.tm_year % 100,
                  PrintClockText(now.tm_hour, now.tm_min, hour24).c_str());
    return text;
}

std::string FileHeading(const std::string& name, WORD date, WORD time, bool hour24) {
    const int year = (date >> 9) + 1980;
    char text[64];
    std::snprintf(text, sizeof text, "%12s  %02d/%02d/%02d  %s", name.c_str(), (date >> 5) & 0x0F, date & 0x1F,
                  year % 100, PrintClockText(time >> 11, (time >> 5) & 0x3F, hour24).c_str());
    return text;
}

std::string ListingHeading(const char* listName) { return std::string(listName) + " Contents"; }

std::string PageNumberText(int page) { return "[" + std::to_string(page) + "]"; }

PrinterDevice SplitDeviceLine(const std::string& line) {
    PrinterDevice device;
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos)
        return device;
    device.Device = line.substr(0, comma);
    std::size_t at = comma + 1;
    auto next = [&](std::string& part) {
        at = line.find_first_not_of(", ", at);
        if (at == std::string::npos)
            return;
        const std::size_t end = line.find_first_of(", ", at);
        part = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? line.size() : end;
    };
    next(device.Driver);
    next(device.Port);
    return device;
}

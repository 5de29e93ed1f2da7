// The arithmetic and the texts of a printed page, apart from the printer:
// characters per line and font sizes by print kind, the rows a page holds,
// the heading texts and the time of day in them, and the parts of WIN.INI's
// device line.
#pragma once

#include <ctime>
#include <string>

#include "platform/types.h"

// The print kinds: 0 the tagged files, 1 to 4 the listings of ListIdentity.
constexpr int TAGGED_FILES_KIND = 0;

// The characters per line of a kind, for the line size of the settings.
int PrintCharsPerLine(int kind, int lineSize);
// Whether the text font of a kind is fixed-pitch.
bool PrintFixedPitch(int kind, bool textFixed);

// The widths the fonts are built for: the heading unit is a fixed share of
// the usable width, the text character fills it with the kind's characters
// (and five more for the "%5d> " of numbered files).
struct PrintFontUnits {
    int HeadingUnit = 0;
    int TextWidth = 0;
};
PrintFontUnits PrintFontSizes(int usableWidth, int charsPerLine, bool numberedFile);

// The first and last text rows of a page of `linesPerPage` lines: text runs
// on rows first + 1 to last + 1.
struct PageRows {
    int First = 0;
    int Last = 0;
};
PageRows PrintPageRows(int linesPerPage, bool headings, bool pageNumbers);

// "HH:MM" with "am"/"pm" after it unless the time is on the 24-hour clock:
// 13 to 23 become 1 to 11 "pm", 0 to 12 stay as they are with "am".
std::string PrintClockText(int hour, int minute, bool hour24);
// "Printed  MM/DD/YY  HH:MMam", the right heading of every page. YY is the
// year's last two digits, so 2001 shows as 01 rather than 101.
std::string PrintedHeading(const std::tm& now, bool hour24);
// "%12s  MM/DD/YY  HH:MMam": a file's name right-aligned and its own packed
// DOS date and time, the left heading of a printed file.
std::string FileHeading(const std::string& name, WORD date, WORD time, bool hour24);
// "%s Contents": the left heading of a listing.
std::string ListingHeading(const char* listName);
// "[%d]": the page number at a page's foot.
std::string PageNumberText(int page);

// The device line of WIN.INI [windows]: the device name up to the first
// ",", then the driver and the port, each ended by "," or blanks. Complete
// only when all three are there.
struct PrinterDevice {
    std::string Device;
    std::string Driver;
    std::string Port;
    bool complete() const { return !Device.empty() && !Driver.empty() && !Port.empty(); }
};
PrinterDevice SplitDeviceLine(const std::string& line);

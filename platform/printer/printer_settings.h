// The PDF driver's settings, in SYSTEM.INI [Printer]:
//
//   Paper=Letter or A4 (default: A4 where /etc/papersize says so, else Letter)
//   Orientation=Portrait or Landscape (default Portrait)
//   Queue=the CUPS queue for the LPT and COM ports (default: CUPS's default)
//         (between double quotes when the name has blanks or quotes at its ends)
//
// and what a port names: a CUPS queue, a file, or a file to ask for.
#pragma once

#include <string>
#include <string_view>

namespace platform::printer {

enum class Paper { Letter, A4 };
enum class Orientation { Portrait, Landscape };

struct PrinterSettings {
    Paper paper = Paper::Letter;
    Orientation orientation = Orientation::Portrait;
    std::string queue;  // empty: the default destination
};

PrinterSettings readPrinterSettings();
// False when SYSTEM.INI cannot be written, or cannot hold the queue's name;
// it is then as it was.
bool writePrinterSettings(const PrinterSettings& settings);
// Whether the Queue line holds the name whole and reads it back as it is:
// any name but one with a line break in it (blanks at its ends and quotes
// around it are kept by quoting it).
bool settingsHoldQueue(std::string_view queue);
// The value the Queue line holds for the name of a queue.
std::string queueSettingValue(const std::string& queue);

const char* paperName(Paper paper);

// The page in device pixels at `dpi`, turned for the orientation.
struct PageSize {
    int width = 0;
    int height = 0;
};
PageSize pageSize(Paper paper, Orientation orientation, int dpi);

enum class PortKind {
    Queue,    // LPT1: and the other printer ports, COM ports and PRN
    File,     // a file name: the document is written there
    AskFile,  // FILE:: the name is asked for when the document starts
    Unknown,  // another device name ("XYZ:"), which no document reaches
};

PortKind portKind(std::string_view port);

}  // namespace platform::printer

#include "platform/printer/printer_settings.h"

#include <cctype>
#include <fstream>

#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/profile.h"
#include "platform/text_case.h"

namespace platform::printer {

namespace {

constexpr const char* kSection = "Printer";
constexpr const char* kFile = "SYSTEM.INI";

// The machine's paper, as the paper library's configuration names it.
Paper machinePaper() {
    std::ifstream in("/etc/papersize");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        return text::startsWithNoCase(line, "a4") ? Paper::A4 : Paper::Letter;
    }
    return Paper::Letter;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

bool isSettingsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool settingsHoldQueue(std::string_view queue) { return queue.find_first_of("\r\n") == std::string_view::npos; }

// Reading a line drops the blanks around its value and a pair of quotes
// around it; a name that would lose either is written between double
// quotes, which go instead.
std::string queueSettingValue(const std::string& queue) {
    if (queue.empty())
        return queue;
    const bool blankEnds = isSettingsBlank(queue.front()) || isSettingsBlank(queue.back());
    const bool quoted =
        queue.size() >= 2 && (queue.front() == '"' || queue.front() == '\'') && queue.back() == queue.front();
    return blankEnds || quoted ? '"' + queue + '"' : queue;
}

PrinterSettings readPrinterSettings() {
    PrinterSettings settings;
    std::string paper = kernel::systemSetting(kSection, "Paper", "");
    if (paper.empty())
        settings.paper = machinePaper();
    else
        settings.paper = text::equalsNoCase(paper, "A4") ? Paper::A4 : Paper::Letter;
    settings.orientation = text::equalsNoCase(kernel::systemSetting(kSection, "Orientation", ""), "Landscape")
                               ? Orientation::Landscape
                               : Orientation::Portrait;
    settings.queue = kernel::systemSetting(kSection, "Queue", "");
    return settings;
}

bool writePrinterSettings(const PrinterSettings& settings) {
    if (!settingsHoldQueue(settings.queue))
        return false;
    const char* orientation = settings.orientation == Orientation::Landscape ? "Landscape" : "Portrait";
    // An empty queue is no key at all: the default destination then.
    const std::string queue = queueSettingValue(settings.queue);
    return WritePrivateProfileString(kSection, "Paper", paperName(settings.paper), kFile)
           && WritePrivateProfileString(kSection, "Orientation", orientation, kFile)
           && WritePrivateProfileString(kSection, "Queue", queue.empty() ? nullptr : queue.c_str(), kFile);
}

const char* paperName(Paper paper) { return paper == Paper::A4 ? "A4" : "Letter"; }

PageSize pageSize(Paper paper, Orientation orientation, int dpi) {
    // Letter is 8.5 x 11 inches, A4 210 x 297 mm.
    PageSize size =
        paper == Paper::A4 ? PageSize{dpi * 2100 / 254, dpi * 2970 / 254} : PageSize{dpi * 17 / 2, dpi * 11};
    if (orientation == Orientation::Landscape)
        std::swap(size.width, size.height);
    return size;
}

PortKind portKind(std::string_view port) {
    std::string name = text::upperAscii(trimmed(port));
    if (name == "FILE:")
        return PortKind::AskFile;
    std::string device = name;
    if (!device.empty() && device.back() == ':')
        device.pop_back();
    if (device == "PRN")
        return PortKind::Queue;
    if (device.size() == 4 && (device.starts_with("LPT") || device.starts_with("COM")) && device[3] >= '1'
        && device[3] <= '9')
        return PortKind::Queue;
    // "XYZ:" names a device; "C:" alone is a drive without a file.
    if (!name.empty() && name.back() == ':' && name.find_first_of("\\/.") == std::string::npos)
        return PortKind::Unknown;
    return PortKind::File;
}

}  // namespace platform::printer

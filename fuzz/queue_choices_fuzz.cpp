// The printer setup's reading of a CUPS server's answer: any destinations,
// with any names, instances and options, become the dialog's entries, and
// the queue chosen is stored whole on the Queue line.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos/ini_text.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/queue_choices.h"

namespace {

using namespace platform::printer;

// "key=value" lines; a line without "=" is a key with an empty value.
std::vector<std::pair<std::string, std::string>> optionsOf(const std::string& block) {
    std::vector<std::pair<std::string, std::string>> options;
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t end = block.find('\n', at);
        if (end == std::string::npos)
            end = block.size();
        const std::string line = block.substr(at, end - at);
        const std::size_t equals = line.find('=');
        options.emplace_back(line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1));
        at = end + 1;
    }
    return options;
}

// The queue stored on the Queue line reads back as it is.
void CheckStored(const std::string& queue) {
    if (!settingsHoldQueue(queue) || queue.empty())
        return;
    platform::dos::IniText ini("[Printer]\r\nPaper=A4\r\n");
    const std::string value = queueSettingValue(queue);
    ini.set("Printer", "Queue", &value);
    if (ini.value("Printer", "Queue") != queue || ini.value("Printer", "Paper") != "A4")
        __builtin_trap();
}

void CheckChoices(const std::vector<CupsDestination>& answer, const QueueList& list, const std::string& stored) {
    const SetupChoices choices = setupChoices(list, stored);
    if (choices.entries.empty() || !choices.entries[0].queue.empty() || choices.selected >= choices.entries.size()
        || choices.entries[choices.selected].queue != stored)
        __builtin_trap();
    std::set<std::string> seen;
    for (std::size_t i = 1; i < choices.entries.size(); ++i) {
        const SetupEntry& entry = choices.entries[i];
        // Each queue once, by its whole name, and shown from its start.
        if (entry.queue.empty() || !seen.insert(entry.queue).second || !entry.shown.starts_with(entry.queue))
            __builtin_trap();
        bool fromServer = false;
        for (const CupsDestination& d : answer)
            fromServer = fromServer || (d.name == entry.queue && d.instance.empty());
        if (!fromServer && entry.queue != stored)
            __builtin_trap();
        CheckStored(entry.queue);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The queue stored before, then four texts a destination: its name, its
    // instance, a flag byte (1: the default) and its options.
    const std::vector<std::string> parts = fuzz::split_input(data, size, 1 + 4 * 16);
    std::vector<CupsDestination> answer;
    for (std::size_t at = 1; at + 3 < parts.size(); at += 4) {
        const bool isDefault = !parts[at + 2].empty() && (parts[at + 2][0] & 1);
        answer.push_back({parts[at], parts[at + 1], isDefault, optionsOf(parts[at + 3])});
    }
    const QueueList list = queueListOf(answer);
    if (!list.defaultName.empty() && list.queues.empty())
        __builtin_trap();
    CheckChoices(answer, list, parts[0]);
    QueueList unreached;
    CheckChoices({}, unreached, parts[0]);
    return 0;
}

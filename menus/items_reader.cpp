#include "menus/items_reader.h"

#include <algorithm>

#include "core/brace_fields.h"
#include "core/settings.h"
#include "platform/text_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return platform::text::startsWithNoCase(text, prefix);
}

std::optional<std::string> FieldOrNone(const char* line) {
    std::string field;
    if (!NextBraceField(field, line) || field.empty())
        return std::nullopt;
    return field;
}

}  // namespace

std::vector<std::string> SplitSettingsLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        std::size_t limit = std::min(text.size(), pos + SETTINGS_LINE_PIECE);
        while (end < limit) {
            if (text[end++] == '\n')
                break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

SettingsLineKind ClassifySettingsLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::string_view rest = line.substr(i);
    if (rest.empty())
        return SettingsLineKind::Other;
    if (StartsWithNoCase(rest, "[ITEMS]"))
        return SettingsLineKind::ItemsHeading;
    switch (rest[0]) {
    case ';': return SettingsLineKind::Comment;
    case '[': return SettingsLineKind::Heading;
    case '{': return SettingsLineKind::Entry;
    default: break;
    }
    if (StartsWithNoCase(rest, "ITEM"))
        return SettingsLineKind::Item;
    return SettingsLineKind::Other;
}

int MenuTables::LeadingEntries() const {
    int inItems = 0;
    for (int n : EntryCounts)
        inItems += n;
    return EntryCount - inItems;
}

ItemsReadResult ReadItemsSection(const std::vector<std::string>& lines) {
    ItemsReadResult result;

    std::size_t first = 0;
    while (first < lines.size() && ClassifySettingsLine(lines[first]) != SettingsLineKind::ItemsHeading)
        ++first;
    if (first == lines.size())
        return result;
    result.FoundItems = true;
    ++first;  // the line after "[ITEMS]"

    // Checking pass: to the end of the file, section headings included.
    std::string field;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int lineNumber = static_cast<int>(i) + 1;
        switch (ClassifySettingsLine(line)) {
        case SettingsLineKind::Item:
            if (!NextBraceField(field, line.c_str()) || field.empty())
                result.Problems.push_back({MenuProblemKind::MissingItemName, lineNumber});
            break;
        case SettingsLineKind::Entry: {
            NextBraceField(field, line.c_str());
            if (line.find('$') != std::string::npos)
                break;
            bool complete = true;
            for (int n = 0; n < 4; ++n) {
                if (!NextBraceField(field, nullptr))
                    complete = false;
            }
            if (!complete)
                result.Problems.push_back({MenuProblemKind::MissingEntryFields, lineNumber});
            break;
        }
        default: break;
        }
    }

    // Building pass: up to the next section heading.
    MenuTables& t = result.Tables;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SettingsLineKind kind = ClassifySettingsLine(line);
        if (kind == SettingsLineKind::Heading || kind == SettingsLineKind::ItemsHeading)
            break;
        if (kind == SettingsLineKind::Item) {
            ++t.ItemCount;
            std::string name;
            NextBraceField(name, line.c_str());
            t.ItemNames.push_back(std::move(name));
            t.EntryCounts.push_back(0);
        } else if (kind == SettingsLineKind::Entry) {
            ++t.EntryCount;
            if (!t.EntryCounts.empty())
                ++t.EntryCounts.back();
            MenuEntry entry;
            entry.Name = FieldOrNone(line.c_str());
            if (!entry.Name || entry.Name->find('$') == std::string::npos) {
                entry.DirPath = FieldOrNone(nullptr);
                entry.ExePath = FieldOrNone(nullptr);
                entry.Switches = FieldOrNone(nullptr);
                entry.RunMode = RUNMODE_NORMAL;
                entry.Keyword.reset();
                if (auto fifth = FieldOrNone(nullptr)) {
                    if (!ApplyShowWord(entry, *fifth))
                        entry.Keyword = std::move(fifth);
                }
            }
            t.Entries.push_back(std::move(entry));
        }
    }
    return result;
}

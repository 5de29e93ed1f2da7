#include "core/brace_fields.h"

#include "core/settings.h"
#include "platform/text_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::string> PresentUnlessEmpty(std::string text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

// One reader's text and position. The text is a copy, so a position can
// never outlive the buffer it points into.
struct FieldCursor {
    std::string text;
    std::size_t pos = 0;

    void Start(const char* line) {
        if (line) {
            text = line;
            pos = 0;
        }
        if (pos > text.size())
            pos = text.size();
    }
    // The character at the position, 0 at the end (the text may hold no 0).
    char At(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }
};

FieldCursor g_braceCursor;
FieldCursor g_userCursor;

}  // namespace

BOOL NextBraceField(std::string& output, const char* line) {
    FieldCursor& c = g_braceCursor;
    c.Start(line);
    output.clear();

    // Find the opening brace. The end of the text or a carriage return stops
    // the search, and the position stays on that character, so every later
    // call on this line fails the same way.
    for (;;) {
        char ch = c.At(c.pos);
        if (ch == '\0' || ch == '\r')
            return FALSE;
        ++c.pos;
        if (ch == '{')
            break;
    }

    bool allBlank = true;
    for (;;) {
        char ch = c.At(c.pos);
        if (ch == '\0' || ch == '\r' || ch == '{') {
            // Stay on the character that ended the group: a "{" there opens
            // the group the next call reads.
            output.clear();
            return FALSE;
        }
        ++c.pos;
        if (ch == '}')
            break;
        if (!IsBlank(ch))
            allBlank = false;
        if (output.size() < MAX_BRACE_FIELD)
            output.push_back(ch);
    }
    if (allBlank)
        output.clear();
    return TRUE;
}

std::string NextUserField(const char* text) {
    FieldCursor& c = g_userCursor;
    c.Start(text);
    std::size_t open = c.text.find('{', c.pos);
    if (open == std::string::npos) {
        c.pos = c.text.size();
        return {};
    }
    std::size_t close = c.text.find('}', open + 1);
    if (close == std::string::npos) {
        c.pos = c.text.size();
        return {};
    }
    c.pos = close + 1;
    return c.text.substr(open + 1, close - open - 1);
}

BOOL ApplyShowWord(MenuEntry& entry, const std::string& word) {
    static const struct {
        const char* word;
        WORD mode;
    } kShowWords[] = {
        {"FULLSCREEN", RUNMODE_MAXIMIZED},
        {"MAXIMIZE", RUNMODE_MAXIMIZED},
        {"ICON", RUNMODE_MINIMIZED},
        {"LOAD", RUNMODE_MINIMIZED},
        {"NORMAL", RUNMODE_NORMAL},
        {"RUN", RUNMODE_NORMAL},
        {"HIDE", RUNMODE_HIDE},
    };
    const std::string upper = platform::text::upperAscii(word);
    for (const auto& row : kShowWords) {
        if (upper == row.word) {
            entry.RunMode = row.mode;
            return TRUE;
        }
    }
    return FALSE;
}

void ParseEntryFields(MenuEntry& entry, const char* text) {
    std::string name = NextUserField(text ? text : "");
    if (name.size() > MAX_ENTRY_NAME)
        name.resize(MAX_ENTRY_NAME);
    entry.Name = PresentUnlessEmpty(std::move(name));
    entry.DirPath = PresentUnlessEmpty(NextUserField(nullptr));
    entry.ExePath = PresentUnlessEmpty(NextUserField(nullptr));
    entry.Switches = PresentUnlessEmpty(NextUserField(nullptr));

    entry.Keyword.reset();
    entry.RunMode = RUNMODE_NORMAL;
    std::string fifth = NextUserField(nullptr);
    if (fifth.empty())
        return;
    if (!ApplyShowWord(entry, fifth))
        entry.Keyword = std::move(fifth);
}

int NamePrefixFlags(const char* name) {
    if (!name)
        return 0;
    int count = 0;
    int flags = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == '-')
            flags |= PREFIX_SEPARATOR;
        else if (*p == '+')
            flags |= PREFIX_COLUMN;
        else if (*p == '$')
            flags |= PREFIX_DISABLED;
        else
            break;
        ++count;
    }
    return count * 256 + flags;
}

#include "filepanel/tagging.h"

#include <cstdio>
#include <cstring>

#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"

namespace {

std::string ReadLine(int index) { return ListBoxLine(Shell.FileListBox, index); }

bool IsFileLine(const ListLineFields& fields) { return !fields.Directory && !fields.Volume; }

bool Tagged(int index) { return SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0; }

// LB_SELITEMRANGE carries its line numbers in two 16-bit words; a directory
// on a host file system can list more lines than that, and those lines are
// set one by one, so that a tag never lands on a line 65,536 places away.
void SetTags(BOOL tag, int first, int last) {
    if (first < 0xFFFF) {
        const int rangeEnd = last < 0xFFFF ? last : 0xFFFE;
        SendMessage(Shell.FileListBox, LB_SELITEMRANGE, static_cast<WPARAM>(tag),
                    MAKELPARAM(static_cast<WORD>(first), static_cast<WORD>(rangeEnd)));
        first = rangeEnd + 1;
    }
    for (int i = first; i <= last; ++i)
        SendMessage(Shell.FileListBox, LB_SETSEL, static_cast<WPARAM>(tag), static_cast<LPARAM>(i));
}

std::string FileName(const ListLineFields& fields) {
    if (fields.Extension.empty())
        return fields.Name;
    return fields.Name + "." + fields.Extension;
}

// The figure of a size column read back: from position 14 the blanks are
// skipped and the word up to the next blank is the size, scaled by its "K"
// or "M" letter; "<Dir>" reads as 0.
std::uint64_t LineSize(const std::string& line) {
    std::size_t at = 14;
    while (at < line.size() && line[at] == ' ')
        ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ')
        ++end;
    if (at >= line.size())
        return 0;
    return ReadSizeColumn(std::string_view(line).substr(at, end - at));
}

}  // namespace

void TagAll() {
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (IsFileLine(ParseListLine(ReadLine(i))))
            SetTags(TRUE, i, i);
    }
}

void UntagAll() {
    const int entries = EntryLineCount();
    if (entries > 0)
        SetTags(FALSE, 0, entries - 1);
}

void InvertTags() {
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (IsFileLine(ParseListLine(ReadLine(i))))
            SetTags(Tagged(i) ? FALSE : TRUE, i, i);
    }
}

void ToggleTag() {
    const LRESULT current = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    if (current == LB_ERR || current < 0)
        return;
    const int i = static_cast<int>(current);
    SetTags(Tagged(i) ? FALSE : TRUE, i, i);
}

std::string TaggedTotalText(int count, unsigned long long total) {
    char text[96];
    std::snprintf(text, sizeof text, "%d file%s tagged for\n%llu total bytes.", count, count == 1 ? "" : "s", total);
    return text;
}

void ShowTaggedTotal(HWND ownerWindow) {
    int count = 0;
    std::uint64_t total = 0;
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (!Tagged(i))
            continue;
        const std::string line = ReadLine(i);
        if (IsVolumeLine(line))
            continue;
        total += LineSize(line);
        ++count;
    }
    const std::string text = TaggedTotalText(count, static_cast<unsigned long long>(total));
    MessageBox(ownerWindow, text.c_str(), "Tagged Files", MB_OK | MB_ICONINFORMATION);
}

std::vector<std::string> TaggedNameList(WORD room) {
    std::vector<std::string> names;
    if (SendMessage(Shell.FileListBox, LB_GETSELCOUNT, 0, 0) <= 0)
        return names;
    long left = room;
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (!Tagged(i))
            continue;
        const ListLineFields fields = ParseListLine(ReadLine(i));
        if (!IsFileLine(fields))
            continue;
        std::string name = KeptNameOfLine(i).value_or(FileName(fields));
        left -= static_cast<long>(name.size()) + 1;
        if (left < 0)
            break;
        names.push_back(std::move(name));
    }
    return names;
}

std::string& ListTaggedNames(std::string& out, WORD room) {
    out.clear();
    for (const std::string& name : TaggedNameList(room)) {
        if (!out.empty())
            out += ' ';
        out += name;
    }
    return out;
}

int MatchWildcard(const char* name, const char* pattern) {
    if (!name || !pattern)
        return 0;
    const std::size_t nameLength = std::strlen(name);
    std::size_t patternLength = std::strlen(pattern);
    if (patternLength > 0 && pattern[patternLength - 1] == '.')
        --patternLength;
    std::size_t n = 0;
    std::size_t p = 0;
    while (p < patternLength) {
        const char want = pattern[p];
        // A "*" takes what is left of the name's current part, which may be
        // nothing: "A*" matches "A".
        if (want == '*') {
            while (n < nameLength && name[n] != '.')
                ++n;
            ++p;
            continue;
        }
        if (n >= nameLength)
            return 0;
        if (want != '?' && platform::text::upperAscii(want) != platform::text::upperAscii(name[n]))
            return 0;
        ++n;
        ++p;
    }
    return n == nameLength ? 1 : 0;
}

namespace {

bool MatchFrom(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size()
                   && (pattern[p] == '?'
                       || platform::text::upperAscii(pattern[p]) == platform::text::upperAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchLongWildcard(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    if (pattern.size() > 1 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.')
        return name.find('.') == std::string_view::npos && MatchFrom(name, pattern.substr(0, pattern.size() - 1));
    if (MatchFrom(name, pattern))
        return true;
    return pattern.size() > 2 && pattern.substr(pattern.size() - 2) == ".*"
           && MatchFrom(name, pattern.substr(0, pattern.size() - 2));
}

bool MatchNameWildcard(std::string_view name, const char* pattern) {
    if (dos_getlongnames())
        return MatchLongWildcard(name, pattern ? pattern : "");
    return MatchWildcard(std::string(name).c_str(), pattern) != 0;
}

BOOL TAGFILESPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_TAGFILES_PATTERN, "*.");
        SendDlgItemMessage(dialog, IDC_TAGFILES_PATTERN, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
        SetFocus(GetDlgItem(dialog, IDC_TAGFILES_PATTERN));
        return FALSE;
    case WM_COMMAND: {
        if (HIWORD(lParam) != 0)
            return FALSE;
        const WPARAM id = wParam & 0xFFFF;
        if (id == IDC_TAGFILES_CANCEL || id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id == IDC_TAGFILES_OK) {
            char pattern[MAX_TAG_PATTERN + 1] = {};
            GetDlgItemText(dialog, IDC_TAGFILES_PATTERN, pattern, sizeof pattern);
            const int entries = EntryLineCount();
            for (int i = 0; i < entries; ++i) {
                const ListLineFields fields = ParseListLine(ReadLine(i));
                if (IsFileLine(fields) && MatchNameWildcard(KeptNameOfLine(i).value_or(FileName(fields)), pattern))
                    SetTags(TRUE, i, i);
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

void TagByName() {
    const DialogProc proc = MakeProcInstance(TAGFILESPROC, Shell.Instance);
    DialogBox(Shell.Instance, "TAGFILES", Shell.MainWindow, proc);
    FreeProcInstance(proc);
}

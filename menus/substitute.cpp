#include "menus/substitute.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "filepanel/tagging.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"

std::string ArgumentText;

namespace {

// The room "#" gives the tagged names.
constexpr int TAGGED_NAMES_ROOM = 120;
// The longest Windows directory "%WINDIR%" inserts.
constexpr UINT MAX_WINDIR_TEXT = 67;

// The name of the list's current file as "!" inserts it, or nothing when
// there is no current line. Drive lines and the volume line are not files:
// the volume label is free text from the disk, and a drive line's "[-A-]"
// would read as a pattern to the command interpreter.
std::optional<std::string> CurrentFileName() {
    const HWND list = Shell.FileListBox;
    if (!list)
        return std::nullopt;
    const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return std::nullopt;
    const std::string line = ListBoxLine(list, static_cast<int>(index));
    if (line.empty() || IsDriveLine(line) || IsVolumeLine(line))
        return std::nullopt;
    const ListLineFields fields = ParseListLine(line);
    return KeptNameOfLine(static_cast<int>(index)).value_or(fields.Name + "." + fields.Extension);
}

std::string WindowsDirectory() {
    char directory[MAX_WINDIR_TEXT + 1] = {};
    const UINT length = GetWindowsDirectory(directory, sizeof directory);
    return length < sizeof directory ? std::string(directory) : std::string();
}

// The text after position `at` up to the next `closing` or "}" (or the
// end); `at` moves past the closing character.
std::string TakeUntil(const std::string& field, std::size_t& at, char closing) {
    const std::size_t start = at;
    while (at < field.size() && field[at] != closing && field[at] != '}')
        ++at;
    std::string taken = field.substr(start, at - start);
    if (at < field.size())
        ++at;
    return taken;
}

}  // namespace

void SubstituteArguments(HWND owner, CommandText& output, const std::string& field) {
    ArgumentText.clear();
    output.clear();
    std::size_t at = 0;
    while (at < field.size()) {
        const char c = field[at++];
        switch (c) {
        case '!':
        case '@': {
            std::optional<std::string> name = CurrentFileName();
            if (!name)
                return;
            if (c == '@')
                name->erase(std::min(name->find('.'), name->size()));
            output.insert(*name, CommandSpanKind::OneName);
            break;
        }
        case '#': {
            bool first = true;
            for (const std::string& name : TaggedNameList(TAGGED_NAMES_ROOM)) {
                if (!first)
                    output.append(' ');
                output.insert(name, CommandSpanKind::OneName);
                first = false;
            }
            break;
        }
        case '?': {
            const std::string prompt = TakeUntil(field, at, '?');
            output.insert(AskArgument(owner, prompt.c_str()), CommandSpanKind::Words);
            break;
        }
        case '%': {
            const std::string name = platform::text::upperAscii(TakeUntil(field, at, '%'));
            if (name == "WINDIR")
                output.insert(WindowsDirectory(), CommandSpanKind::Name);
            else
                output.insert(EnvironmentValue(name), CommandSpanKind::Words);
            break;
        }
        default: output.append(c); break;
        }
    }
}

void SubstituteArguments(HWND owner, std::string& output, const std::string& field) {
    CommandText text;
    SubstituteArguments(owner, text, field);
    output = text.text();
}

const std::string& AskArgument(HWND owner, const char* prompt) {
    ArgumentText.assign(prompt, std::min(std::char_traits<char>::length(prompt), MAX_ARGUMENT_TEXT));
    const DialogProc proc = MakeProcInstance(ARGUMENTPROC, Shell.Instance);
    if (DialogBox(Shell.Instance, "ARGUMENT", owner, proc) == -1)
        ArgumentText.clear();
    FreeProcInstance(proc);
    return ArgumentText;
}

BOOL ARGUMENTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_ARGUMENT_PROMPT, ArgumentText.c_str());
        SetFocus(GetDlgItem(dialog, IDC_ARGUMENT_EDIT));
        return FALSE;
    case WM_COMMAND: {
        if (HIWORD(lParam) != 0)
            return FALSE;
        const WPARAM id = wParam & 0xFFFF;
        if (id == IDC_ARGUMENT_OK) {
            char value[MAX_ARGUMENT_TEXT + 1] = {};
            GetDlgItemText(dialog, IDC_ARGUMENT_EDIT, value, sizeof value);
            ArgumentText = value;
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id == IDC_ARGUMENT_CANCEL || id == IDCANCEL) {
            EndDialog(dialog, 0);
            ArgumentText.clear();
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

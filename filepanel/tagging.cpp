#include "filepanel/tagging.h"

#include <vector>

#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "platform/api.h"
#include "shell/shell_state.h"

namespace {

std::string ReadLine(HWND list, int index)
{
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

}  // namespace

std::string& ListTaggedNames(std::string& out, int room)
{
    out.clear();
    const HWND list = Shell.FileListBox;
    if (SendMessage(list, LB_GETSELCOUNT, 0, 0) <= 0)
        return out;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    const int entries = static_cast<int>(count) - static_cast<int>(DriveLineCount);
    for (int i = 0; i < entries; ++i) {
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        const ListLineFields fields = ParseListLine(ReadLine(list, i));
        if (fields.Directory || fields.Volume)
            continue;
        std::string name = fields.Name;
        if (!fields.Extension.empty())
            name += "." + fields.Extension;
        room -= static_cast<int>(name.size()) + 1;
        if (room < 0)
            break;
        if (!out.empty())
            out += ' ';
        out += name;
    }
    return out;
}

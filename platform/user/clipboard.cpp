// The session clipboard: blocks of memory by format. CF_TEXT and CF_OEMTEXT
// are each offered from the other, converted when first asked for.
#include <cstring>
#include <map>

#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

struct Clipboard {
    bool open = false;
    HWND opener = 0;
    std::map<UINT, HGLOBAL> formats;
    std::map<UINT, HGLOBAL> converted;  // made from the other text format
};

Clipboard& board() {
    static Clipboard c;
    return c;
}

void freeAll(std::map<UINT, HGLOBAL>& blocks) {
    for (auto& [format, block] : blocks)
        if (block)
            GlobalFree(block);
    blocks.clear();
}

HGLOBAL convertText(HGLOBAL source, bool toOem) {
    DWORD size = GlobalSize(source);
    auto* from = static_cast<const char*>(GlobalLock(source));
    if (!from)
        return 0;
    // The block may lack its terminating zero; the copy never does.
    std::string text(from, strnlen(from, size));
    GlobalUnlock(source);
    HGLOBAL out = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    auto* to = static_cast<char*>(GlobalLock(out));
    if (!to)
        return 0;
    if (toOem)
        AnsiToOem(text.c_str(), to);
    else
        OemToAnsi(text.c_str(), to);
    GlobalUnlock(out);
    return out;
}

}  // namespace

void resetClipboard() {
    auto& c = board();
    freeAll(c.formats);
    freeAll(c.converted);
    c.open = false;
    c.opener = 0;
}

}  // namespace platform::user

using namespace platform::user;

BOOL OpenClipboard(HWND hwnd) {
    auto& c = board();
    if (c.open)
        return FALSE;
    c.open = true;
    c.opener = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    auto& c = board();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.opener = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& c = board();
    if (!c.open)
        return FALSE;
    freeAll(c.formats);
    freeAll(c.converted);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    auto& c = board();
    if (!c.open || format == 0)
        return 0;
    auto it = c.formats.find(format);
    if (it != c.formats.end() && it->second && it->second != data)
        GlobalFree(it->second);
    c.formats[format] = HGLOBAL(data);
    if (format == CF_TEXT || format == CF_OEMTEXT)
        freeAll(c.converted);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    auto& c = board();
    if (!c.open)
        return 0;
    if (auto it = c.formats.find(format); it != c.formats.end())
        return it->second;
    if (auto it = c.converted.find(format); it != c.converted.end())
        return it->second;
    UINT other = format == CF_TEXT ? CF_OEMTEXT : format == CF_OEMTEXT ? CF_TEXT : 0;
    if (!other)
        return 0;
    auto it = c.formats.find(other);
    if (it == c.formats.end() || !it->second)
        return 0;
    HGLOBAL made = convertText(it->second, format == CF_OEMTEXT);
    if (made)
        c.converted[format] = made;
    return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto& c = board();
    if (c.formats.count(format))
        return TRUE;
    if (format == CF_TEXT)
        return c.formats.count(CF_OEMTEXT) ? TRUE : FALSE;
    if (format == CF_OEMTEXT)
        return c.formats.count(CF_TEXT) ? TRUE : FALSE;
    return FALSE;
}

int CountClipboardFormats() {
    auto& c = board();
    int n = static_cast<int>(c.formats.size());
    if (c.formats.count(CF_TEXT) != c.formats.count(CF_OEMTEXT))
        ++n;
    return n;
}

UINT EnumClipboardFormats(UINT format) {
    auto& c = board();
    if (!c.open)
        return 0;
    std::vector<UINT> all;
    for (auto& [f, block] : c.formats)
        all.push_back(f);
    if (c.formats.count(CF_TEXT) && !c.formats.count(CF_OEMTEXT))
        all.push_back(CF_OEMTEXT);
    if (c.formats.count(CF_OEMTEXT) && !c.formats.count(CF_TEXT))
        all.push_back(CF_TEXT);
    if (format == 0)
        return all.empty() ? 0 : all.front();
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == format)
            return all[i + 1];
    return 0;
}

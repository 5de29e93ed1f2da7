// The clipboard: blocks of memory by format. CF_TEXT and CF_OEMTEXT are each
// offered from the other, converted when first asked for.
//
// A task of the session shares its text with the other tasks of the prefix
// and with the host's clipboard: when it closes a clipboard it changed, the
// text formats go to the session clipboard and the text to the host's; when
// it opens the clipboard or asks what it holds, whatever changed outside
// since it last looked (another task copied, the person copied on the
// desktop) replaces its own.
#include <cstring>
#include <map>
#include <optional>

#include "platform/kernel/launcher.h"
#include "platform/user/front_end.h"
#include "platform/user/host_clipboard.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_support.h"

namespace platform::user {

namespace {

// What the clipboard outside the task held when the task last took it in
// or wrote it: the session's texts, or the host's text where that was newer.
struct Outside {
    ClipboardTexts texts;
    std::optional<std::string> hostText;
    bool fromHost = false;
    friend bool operator==(const Outside&, const Outside&) = default;
};

struct Clipboard {
    bool open = false;
    HWND opener = 0;
    bool changed = false;  // emptied or set since it was opened
    std::map<UINT, HGLOBAL> formats;
    std::map<UINT, HGLOBAL> converted;  // made from the other text format
    std::optional<Outside> seen;
};

Clipboard& board() {
    static Clipboard c;
    return c;
}

bool g_shared = false;

void freeAll(std::map<UINT, HGLOBAL>& blocks) {
    for (auto& [format, block] : blocks)
        if (block)
            GlobalFree(block);
    blocks.clear();
}

// The block's text: its bytes up to the first zero, never past its end.
std::string blockText(HGLOBAL block) {
    DWORD size = GlobalSize(block);
    auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes)
        return {};
    std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(block);
    return text;
}

HGLOBAL textBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    auto* to = static_cast<char*>(GlobalLock(block));
    if (!to)
        return 0;
    std::memcpy(to, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

HGLOBAL convertText(HGLOBAL source, bool toOem) {
    std::string text = blockText(source);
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

// The host's text where it holds other than what the session clipboard
// was written with, else the session's texts; nullopt when neither is there.
std::optional<Outside> readOutside() {
    auto session = readSessionClipboard();
    auto host = readHostClipboard();
    if (host && (!session || session->hostText != host))
        return Outside{clipboardTextsOf(*host), host, true};
    if (session)
        return Outside{session->texts, session->hostText, false};
    return std::nullopt;
}

// Takes in what changed outside since the task last looked.
void takeOutside(Clipboard& c) {
    if (!g_shared || c.open)
        return;
    auto outside = readOutside();
    if (!outside || outside == c.seen)
        return;
    freeAll(c.formats);
    freeAll(c.converted);
    if (outside->texts.ansi)
        c.formats[CF_TEXT] = textBlock(*outside->texts.ansi);
    if (outside->texts.oem)
        c.formats[CF_OEMTEXT] = textBlock(*outside->texts.oem);
    // The host's text becomes the session's too, so that a host clipboard
    // that cannot be read for a moment (a tool that times out) brings back
    // nothing older, and a task that cannot reach the host has it as well.
    if (outside->fromHost && writeSessionClipboard({outside->texts, outside->hostText}))
        outside->fromHost = false;
    c.seen = std::move(outside);
}

// Hands the texts the task set to the session and the host. A clipboard
// emptied of text leaves the host's clipboard as it is, hidden until it
// changes.
void publish(Clipboard& c) {
    ClipboardTexts texts;
    if (auto it = c.formats.find(CF_TEXT); it != c.formats.end() && it->second)
        texts.ansi = blockText(it->second);
    if (auto it = c.formats.find(CF_OEMTEXT); it != c.formats.end() && it->second)
        texts.oem = blockText(it->second);
    SessionClipboard session{texts, hostTextOf(texts)};
    if (session.hostText && session.hostText->size() <= kHostClipboardLimit) {
        if (!writeHostClipboard(*session.hostText))
            if (FrontEnd* frontEnd = currentFrontEnd())
                frontEnd->setTerminalClipboard(*session.hostText);
    } else {
        session.hostText = readHostClipboard();
    }
    if (auto written = writeSessionClipboard(session); written) {
        c.seen = Outside{texts, session.hostText, false};
    } else {
        kernel::logFailure("The session clipboard cannot be written", written.error());
        // The task keeps its own text until something outside changes.
        c.seen = readOutside();
    }
}

}  // namespace

void resetClipboard() {
    auto& c = board();
    freeAll(c.formats);
    freeAll(c.converted);
    c.open = false;
    c.changed = false;
    c.opener = 0;
    c.seen.reset();
}

}  // namespace platform::user

namespace platform {

void shareClipboardWithSession(bool share) { user::g_shared = share; }

}  // namespace platform

using namespace platform::user;

BOOL OpenClipboard(HWND hwnd) {
    auto& c = board();
    if (c.open)
        return FALSE;
    takeOutside(c);
    c.open = true;
    c.changed = false;
    c.opener = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    auto& c = board();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.opener = 0;
    if (c.changed && g_shared)
        publish(c);
    c.changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& c = board();
    if (!c.open)
        return FALSE;
    freeAll(c.formats);
    freeAll(c.converted);
    c.changed = true;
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
    c.changed = true;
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
    takeOutside(c);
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
    takeOutside(c);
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

// The clipboard outside this task: the session's, which the tasks of a
// prefix share through a file in it, and the clipboard a person uses on the
// host, reached through the programs that serve it.
//
// The host clipboard is whichever of these is there, looked for in this
// order, each only when its variable is set and its programs are on the
// host PATH: the Wayland clipboard (WAYLAND_DISPLAY; wl-copy, wl-paste),
// the X11 clipboard selection (DISPLAY; xclip, else xsel) and, inside tmux,
// the tmux server's paste buffers (the socket $TMUX names, when it is this
// user's). Text is copied to the first desktop clipboard that takes it and
// to tmux's buffers as well; it is read from the first that has text. Where
// none is there, the caller sets the terminal's clipboard (OSC 52) instead,
// which can be written but not read.
//
// The programs run from argument vectors, never a shell, each with a
// timeout and a bound on what it may answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform::user {

// Text larger than this does not cross between the clipboards.
constexpr std::size_t kHostClipboardLimit = 4u << 20;

// The clipboard's two text formats as a program set them: the bytes of
// CF_TEXT (Windows-1252) and CF_OEMTEXT (code page 437), without their zero.
struct ClipboardTexts {
    std::optional<std::string> ansi;
    std::optional<std::string> oem;
    friend bool operator==(const ClipboardTexts&, const ClipboardTexts&) = default;
};

// The host form of the texts (UTF-8, LF): from CF_TEXT where it is set,
// else from CF_OEMTEXT; nullopt when neither is.
std::optional<std::string> hostTextOf(const ClipboardTexts& texts);
// Both formats of a host text.
ClipboardTexts clipboardTextsOf(std::string_view hostText);

// The session clipboard, as the last task to close the clipboard left it.
struct SessionClipboard {
    ClipboardTexts texts;
    // The host clipboard's text when it was written: while the host
    // clipboard still holds that, the session's texts are the clipboard's;
    // once it holds something else, that is.
    std::optional<std::string> hostText;
    friend bool operator==(const SessionClipboard&, const SessionClipboard&) = default;
};

// The session clipboard of the current prefix; nullopt when there is none
// (no task has set it, or the file is not this user's or not one of ours).
std::optional<SessionClipboard> readSessionClipboard();
// Replaces it for every task of the prefix, or says why it cannot.
Status writeSessionClipboard(const SessionClipboard& clipboard);

// The text of the host clipboard, nullopt when none is there or none has
// text (or text within the bound).
std::optional<std::string> readHostClipboard();
// Copies the text to the host clipboard; false when no host clipboard took it.
bool writeHostClipboard(const std::string& text);

}  // namespace platform::user

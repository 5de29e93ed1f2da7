// The terminal's capabilities from its terminfo entry. Kept apart because
// <term.h> defines a macro for every capability name.
#include "platform/term/terminal_modes.h"

#include <cstring>
#include <curses.h>
#include <term.h>

namespace platform::term {

namespace {

// A terminfo string without its padding marks ($<5> and the like), or the
// fallback when the entry has none.
std::string capability(const char* name, const std::string& fallback) {
    char* value = ::tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return fallback;
    std::string text;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            if (const char* end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

}  // namespace

TerminalStrings TerminalStrings::lookUp(int fd) {
    TerminalStrings strings;
    int error = 0;
    if (::setupterm(nullptr, fd, &error) != OK)
        return strings;
    // A terminal without an alternate screen gets none.
    strings.enterAlternate = capability("smcup", "");
    strings.leaveAlternate = capability("rmcup", "");
    strings.cursorOn = capability("cnorm", strings.cursorOn);
    strings.cursorOff = capability("civis", strings.cursorOff);
    strings.bellSound = capability("bel", strings.bellSound);
    int colours = ::tigetnum(const_cast<char*>("colors"));
    strings.colourCount = colours > 0 ? colours : 0;
    return strings;
}

}  // namespace platform::term

#include "core/shell_state.h"

#include "core/status_log.h"
#include "platform/api.h"

ShellState Shell;

std::size_t MaxDirectoryText() {
    return dos_getlongnames() ? static_cast<std::size_t>(DOS_MAX_PATH - 1) : MAX_DIRECTORY_TEXT;
}

const char* RoleWord(const ShellState& state) {
    if (state.IsRoot)
        return "ROOT";
    return state.IsFirstInstance ? "MAIN" : "ADDL";
}

std::string BuildCaptionText(const char* roleWord, const std::string& pvCaption) {
    std::string caption = std::string(" Palvern ") + PALVERN_VERSION_TEXT + " [" + roleWord + "]";
    if (!pvCaption.empty())
        caption += " - " + pvCaption;
    return caption;
}

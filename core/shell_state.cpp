#include "core/shell_state.h"

#include "core/status_log.h"

ShellState Shell;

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

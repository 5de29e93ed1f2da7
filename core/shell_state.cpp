#include "core/shell_state.h"

ShellState Shell;

const char* RoleWord(const ShellState& state) {
    if (state.IsRoot)
        return "ROOT";
    return state.IsFirstInstance ? "MAIN" : "ADDL";
}

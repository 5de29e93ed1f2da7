// MenuEntry: one configured command.
//
// Every command Palvern can run, wherever it is configured (an [ITEMS] entry,
// a function key, an [AUTOEXEC] line, an alarm event, a typed command), is
// one MenuEntry of five fields, written in files as five brace groups:
// {Name}{DirPath}{ExePath}{Switches}{show word or keyword}. The record owns
// its texts; each may be absent, which is not the same as empty only in that
// an absent text was never given. Replacing a field drops the old copy.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

// The show codes given to WinExec for RunMode.
constexpr WORD RUNMODE_HIDE = 0;
constexpr WORD RUNMODE_NORMAL = 1;
constexpr WORD RUNMODE_MINIMIZED = 2;
constexpr WORD RUNMODE_MAXIMIZED = 3;
constexpr WORD RUNMODE_MINIMIZED_NOACTIVATE = 6;

struct MenuEntry {
    // How the program is shown when started: 0 hidden, 1 normal,
    // 2 minimized, 3 maximized, 6 minimized without activation.
    WORD RunMode = 0;
    std::optional<std::string> Name;      // menu text or function-key label
    std::optional<std::string> DirPath;   // directory to work in
    std::optional<std::string> ExePath;   // program to run
    std::optional<std::string> Switches;  // the program's arguments
    std::optional<std::string> Keyword;   // built-in keyword command, if any
};

// The keyword commands: the fifth field of an entry that names a built-in
// command instead of a show word.
//
// RunKeyword compares the upper-cased text with each keyword of its table,
// in the table's order, and runs the first one that is equal; any other text
// gets the "Bad Keyword" box. A keyword joins the table when the operation
// behind it exists, so nothing answers that is not there yet. The actions
// that live here in full (the About and system boxes, the mail status, the
// editor calls, the DOS session, EXAMINE, help, the home directory, the
// window position, reloading the menus, the end, restart and reboot
// requests) are below; the confirmations of DELETE and SHRED and the prompts
// of FILECLIP, FIND and WHERE are here too, each taking the operation it
// leads to.
#pragma once

#include <functional>
#include <string>

#include "filepanel/list_line.h"
#include "platform/types.h"

// Runs the keyword; `owner` (normally the main window) owns its boxes and
// dialogs unless the action names the main window.
void RunKeyword(HWND owner, const std::string& keyword);

// Whether RunKeyword knows the word (in any case).
bool IsKeyword(const std::string& word);

// The texts of the About and system-information boxes.
std::string AboutText(bool isFirstInstance, bool isRoot);
std::string SystemInfoText(bool isFirstInstance, bool isRoot, DWORD winFlags, int freeResources);

// The free system resources in percent: the smaller of GDI's and USER's
// free share of their heaps, 0 without GETHEAPSPACES.
int FreeSystemResources();

// POSITION: the main window's top-left corner as StartX and StartY of
// [OPTIONS], each a signed decimal number.
void WriteStartPosition(const std::string& iniPath, int left, int top);

void ShowMailStatus();  // MAIL
void ReloadMenus();     // RELOAD
void ReturnHome();      // ORIGPATH

// DELETE and SHRED: asks to confirm the removal of the current line's file
// and, on OK, calls `remove` with the line's index, its fields and the file
// name (name, ".", extension). Nothing happens without a current line or on
// a drive line; the list is rebuilt after either answer.
enum class ListedFileRemoval { Delete, Shred };
using RemoveListedFile =
    std::function<void(HWND owner, int index, const ListLineFields& fields, const std::string& fileName)>;
void ConfirmListedFileRemoval(HWND owner, ListedFileRemoval kind, const RemoveListedFile& remove);

// The prompts of FILECLIP, FIND and WHERE, each followed by its operation
// with the answer: FILECLIP's owner is `owner`, FIND's and WHERE's the main
// window. An empty answer runs nothing.
void FileClipPrompt(HWND owner, const std::function<void(const char* fileName)>& save);
void FindPrompt(const std::function<void(const char* text)>& find);
void WherePrompt(const std::function<void(const char* fileName)>& where);

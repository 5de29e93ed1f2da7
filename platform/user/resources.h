// How a program gives the layer its resources, and the program instance.
//
// A program on the layer has no resource file: it describes its dialog
// templates, accelerator tables, cursors, icons, menus and strings as C++
// tables and defines, next to its WinMain,
//
//     const platform::ResourceTable& ProgramResources();
//
// returning one table that lives as long as the program. The host's main()
// hands that table to runProgram, which creates the program instance with it;
// DialogBox(instance, "NAME", ...), LoadAccelerators, LoadCursor, LoadIcon,
// LoadMenu and LoadString then find the resource by name in the instance's
// table. The headless harness takes a table explicitly, so a test can pass a
// table of its own.
//
// Names are matched without regard to case. A resource named by number
// (MAKEINTRESOURCE(12)) is found under the name "#12".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/user/user.h"

// Accelerator flags
constexpr BYTE FVIRTKEY = 0x01;  // key is a virtual-key code; else a character
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount);

namespace platform {

// One control of a dialog template. Position and size are in dialog units
// (a quarter of the base width and an eighth of the base height: 2 x 2
// pixels). WS_CHILD is implied; WS_VISIBLE is not.
struct DialogItemTemplate {
    int id = 0;             // -1 for a control the procedure never addresses
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX" or a registered class
    std::string text;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct DialogTemplate {
    std::string name;
    std::string caption;
    DWORD style = 0;  // WS_POPUP | WS_CAPTION | DS_MODALFRAME ...; WS_VISIBLE is implied for DialogBox
    int x = 0;        // dialog units, relative to the owner's client area (DS_ABSALIGN: the screen)
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string fontName;  // with DS_SETFONT; every font shows as the system font
    int pointSize = 0;
    std::vector<DialogItemTemplate> items;
};

struct Accelerator {
    BYTE flags = FVIRTKEY;
    WORD key = 0;      // a virtual-key code with FVIRTKEY, else a character
    WORD command = 0;  // sent as WM_COMMAND with lParam 0, as a menu command is
};

struct AcceleratorTable {
    std::string name;
    std::vector<Accelerator> entries;
};

// A cursor. While a cursor other than the arrow is set, USER shows its
// marker text on the screen (a busy cursor shows where the program is busy).
struct CursorResource {
    std::string name;
    std::string marker;  // empty: the name is shown
};

struct IconResource {
    std::string name;
    std::string label;  // shown before the caption of a minimized window; may be empty
};

// A menu template: a bar or pop-up of items, each a command, a separator or
// a pop-up of further items (MF_POPUP).
struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    UINT flags = MF_STRING;
    std::vector<MenuItemTemplate> popup;
};

struct MenuTemplate {
    std::string name;
    std::vector<MenuItemTemplate> items;
};

struct StringResource {
    UINT id = 0;
    std::string text;
};

struct ResourceTable {
    std::vector<DialogTemplate> dialogs;
    std::vector<AcceleratorTable> accelerators;
    std::vector<CursorResource> cursors;
    std::vector<IconResource> icons;
    std::vector<MenuTemplate> menus;
    std::vector<StringResource> strings;

    // What the program's --help says of it: the arguments after its name
    // ("[SETTINGS-FILE]"), a description of what it does with them, and the
    // files of its own, each line "  NAME  what it is". The host's main()
    // adds the options and environment variables every program shares.
    struct Usage {
        std::string arguments;
        std::string description;
        std::string files;
    } usage;

    // Each returns null when the table has no resource of that name.
    const DialogTemplate* findDialog(LPCSTR name) const;
    const AcceleratorTable* findAccelerators(LPCSTR name) const;
    const CursorResource* findCursor(LPCSTR name) const;
    const IconResource* findIcon(LPCSTR name) const;
    const MenuTemplate* findMenu(LPCSTR name) const;
    const StringResource* findString(UINT id) const;
};

// The name a resource is filed under: the text itself, or "#id" for a number.
std::string resourceName(LPCSTR name);

// ---------------------------------------------------------------------------
// The program instance
// ---------------------------------------------------------------------------

using WinMainFunction = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// Creates an instance of a program with its resources and module name (such
// as "PALVERN"); returns its handle.
HINSTANCE createInstance(const ResourceTable& resources, std::string_view moduleName);
void destroyInstance(HINSTANCE instance);
// The table of an instance; null for 0 or an unknown handle.
const ResourceTable* instanceResources(HINSTANCE instance);
std::string instanceModuleName(HINSTANCE instance);

// Runs a program on the current front-end: creates its instance, calls
// WinMain(instance, previous, commandLine, show), then destroys the windows,
// timers and menus it left behind and the instance, and returns WinMain's
// result. The host's main() and the headless harness both start programs
// through this.
int runProgram(WinMainFunction winMain, const ResourceTable& resources, std::string_view moduleName, HINSTANCE previous,
               std::string commandLine, int show);

}  // namespace platform

// Every program defines this next to its WinMain.
const platform::ResourceTable& ProgramResources();

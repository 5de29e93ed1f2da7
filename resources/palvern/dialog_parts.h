// The parts PALVERN's dialog templates are made of. The templates are laid
// out for the terminal's cells (a dialog unit is a quarter of a cell across
// and an eighth down): a text is one row high (8 units), an edit field 12,
// a push button 14.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/user/resources.h"

namespace dialog_parts {

// An edit field for a file name or pattern: what is typed shows in upper
// case, and a long text scrolls.
constexpr DWORD kSpecEdit = ES_LEFT | ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

// A modal dialog with a caption and a system menu, placed at (40, 40) in
// its owner's client area.
inline platform::DialogTemplate ModalDialog(std::string name, std::string caption, int cx, int cy,
                                            std::vector<platform::DialogItemTemplate> items) {
    platform::DialogTemplate d;
    d.name = std::move(name);
    d.caption = std::move(caption);
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 40;
    d.y = 40;
    d.cx = cx;
    d.cy = cy;
    d.items = std::move(items);
    return d;
}

inline platform::DialogItemTemplate Text(int id, const char* text, int x, int y, int cx, DWORD align = SS_LEFT) {
    return {id, "STATIC", text, align | WS_VISIBLE, x, y, cx, 8};
}

inline platform::DialogItemTemplate Field(int id, DWORD style, int x, int y, int cx) {
    return {id, "EDIT", "", style, x, y, cx, 12};
}

inline platform::DialogItemTemplate CheckBox(int id, const char* text, int x, int y, int cx) {
    return {id, "BUTTON", text, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, x, y, cx, 8};
}

// A push button; the default one is what Enter presses.
inline platform::DialogItemTemplate PushButton(int id, const char* text, int x, int y, int cx, bool isDefault = false) {
    return {id, "BUTTON", text, (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_VISIBLE, x, y, cx, 14};
}

// "&OK", the default button, and "&Cancel".
inline platform::DialogItemTemplate OkButton(int id, int x, int y, int cx = 40) {
    return PushButton(id, "&OK", x, y, cx, true);
}

inline platform::DialogItemTemplate CancelButton(int id, int x, int y, int cx = 40) {
    return PushButton(id, "&Cancel", x, y, cx);
}

}  // namespace dialog_parts

// The resources of PVINSTAL: the dialog "PVINSTAL".
//
// The template is laid out for the terminal's fixed-width cells (a dialog
// unit is a quarter of a cell across and an eighth down): each line of text
// has one row and the full width it needs, and the dialog is placed on the
// screen, since its owner is a hidden window.
#include "platform/user/resources.h"
#include "resources/pvinstal/PVINSTAL.H"

namespace {

platform::DialogItemTemplate Text(int id, const char* text, int y) {
    return {id, "STATIC", text, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 6, y, 296, 8};
}

platform::DialogTemplate InstallDialog() {
    platform::DialogTemplate d;
    d.name = "PVINSTAL";
    d.caption = "Palvern v2.0 Installation Program";
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_ABSALIGN;
    d.x = 8;
    d.y = 16;
    d.cx = 312;
    d.cy = 168;
    d.items = {
        Text(IDC_HOMETEXT, "Palvern INSTALL has determined that your Windows home directory is:", 4),
        {IDC_DESTDIR, "EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, 16, 228, 12},
        Text(IDC_RECOMMEND1, "Normally, it is recommended that you install Palvern in that directory.", 36),
        Text(IDC_RECOMMEND2, "However, if you prefer to install it elsewhere, be sure to install it in a", 44),
        Text(IDC_RECOMMEND3, "directory that lies within your DOS path.  ", 52),
        Text(IDC_RECOMMEND4, "If you choose to change the directory for Palvern, edit the path shown", 60),
        Text(IDC_RECOMMEND5, "above, then proceed with the installation.", 68),
        Text(IDC_SHELLTEXT1, "Palvern may be installed as your default Windows shell, so it will be", 84),
        Text(IDC_SHELLTEXT2, "started automatically when you start Windows.  To do that, check the", 92),
        Text(IDC_SHELLTEXT3, "box immediately below before going on.  If you later change your mind,", 100),
        Text(IDC_SHELLTEXT4, "the manual describes how you can easily restore your original shell.", 108),
        {IDC_DIVIDER, "STATIC", "", SS_BLACKRECT | WS_VISIBLE, 108, 119, 96, 1},
        {IDC_SHELLBOX, "BUTTON", "Install as default Windows shell", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 88, 126,
         144, 10},
        {IDC_PROCEED, "BUTTON", "&Proceed", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 84, 142, 56, 14},
        {IDC_CANCEL, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 172, 142, 56, 14},
    };
    return d;
}

}  // namespace

const platform::ResourceTable& ProgramResources() {
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        t.dialogs.push_back(InstallDialog());
        t.usage.description = "Runs PVINSTAL, the installer, in this terminal. It copies PALVERN.EXE, PALVERN.INI\n"
                              "and PALVERN.HLP from the current directory (the distribution directory) into\n"
                              "a Windows directory, C:\\WINDOWS unless you type another.\n";
        t.usage.files = "  PVNOTES.WRI                       the release notes it shows\n"
                        "  C:\\WINDOWS\\PALVERN.OLD            the settings an installation kept\n";
        return t;
    }();
    return table;
}

// The resources of PALVERN: the accelerator table, the busy cursor and the
// icon. Dialog templates join this table as their dialogs are built.
#include <utility>

#include "platform/user/resources.h"
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

const platform::ResourceTable& ProgramResources() {
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        // F10 runs function key 10 instead of opening the menu bar.
        t.accelerators.push_back({PALVERN_ACCELERATORS_NAME, {{FVIRTKEY, static_cast<WORD>(VK_F10), IDC_KEY_F10}}});
        t.cursors.push_back({PALVERN_BUSY_CURSOR_NAME, "Zzz"});
        t.icons.push_back({PALVERN_ICON_NAME, "PV"});
        t.dialogs.push_back(ArgumentDialog());
        t.dialogs.push_back(TagFilesDialog());
        t.dialogs.push_back(CommandLineDialog());
        t.dialogs.push_back(ChangeAttributesDialog());
        t.dialogs.push_back(SetDateDialog());
        t.dialogs.push_back(RenameDialog());
        for (platform::DialogTemplate& dialog : CopyAndMoveDialogs())
            t.dialogs.push_back(std::move(dialog));
        t.dialogs.push_back(AlarmDialog());
        t.dialogs.push_back(PhoneDialog());
        t.dialogs.push_back(FindDialog());
        t.dialogs.push_back(WhereIsDialog());
        t.dialogs.push_back(ConfigDialog());
        t.dialogs.push_back(AbortPrintDialog());
        t.dialogs.push_back(PreferencesDialog());
        t.dialogs.push_back(ExtensionDialog());
        t.usage.arguments = "[SETTINGS-FILE]";
        t.usage.description = "Runs Palvern, the menu shell and file manager, in this terminal.\n"
                              "SETTINGS-FILE is the settings file of the menus and function keys, a DOS path\n"
                              "or a host path (a name without a directory is in the current directory);\n"
                              "without one, C:\\WINDOWS\\PALVERN.INI.\n";
        t.usage.files = "  C:\\WINDOWS\\PALVERN.INI            the menus, function keys and options\n"
                        "  C:\\WINDOWS\\PALVERN.HLP            the manual (F1)\n";
        return t;
    }();
    return table;
}

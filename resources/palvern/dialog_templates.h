// The dialog templates of PALVERN, one function for each (one for the four
// copy and move dialogs, which share a shape), gathered into the
// resource table by ProgramResources (palvern_resources.cpp).
#pragma once

#include <vector>

#include "platform/user/resources.h"

// "ARGUMENT": the one value a command asks for (argument_dialog.cpp).
platform::DialogTemplate ArgumentDialog();

// "CMDLINE": the modeless command line with its history (cmdline_dialog.cpp).
platform::DialogTemplate CommandLineDialog();

// "TAGFILES": the wildcard pattern that tags files by name (tagfiles_dialog.cpp).
platform::DialogTemplate TagFilesDialog();

// "CHGATTR", "SETDATE" and "RENAME": the file dialogs that need no copy
// engine (file_dialogs.cpp).
platform::DialogTemplate ChangeAttributesDialog();
platform::DialogTemplate SetDateDialog();
platform::DialogTemplate RenameDialog();

// "FILECOPY", "FILEMOVE", "ONEFILECOPY" and "ONEFILEMOVE": where the tagged
// files or the current one are copied or moved to (file_dialogs.cpp).
std::vector<platform::DialogTemplate> CopyAndMoveDialogs();

// "ALARM": the five daily alarms (alarm_dialog.cpp).
platform::DialogTemplate AlarmDialog();

// "PHONES": the phone directory and the dialer (phone_dialog.cpp).
platform::DialogTemplate PhoneDialog();

// "FIND" and "WHEREIS": the results of the two searches (search_dialogs.cpp).
platform::DialogTemplate FindDialog();
platform::DialogTemplate WhereIsDialog();

// "CONFIG" and "ABORTPRINT": the printing layout and the print in progress
// (output_dialogs.cpp).
platform::DialogTemplate ConfigDialog();
platform::DialogTemplate AbortPrintDialog();

// "PREFERENCES": the settings of the Preferences dialog (preferences_dialog.cpp).
platform::DialogTemplate PreferencesDialog();

// "EXTENSIONS": the editor of WIN.INI's extension associations (extension_dialog.cpp).
platform::DialogTemplate ExtensionDialog();

// The dialog templates of PALVERN, one function each, gathered into the
// resource table by ProgramResources (palvern_resources.cpp).
#pragma once

#include "platform/user/resources.h"

// "ARGUMENT": the one value a command asks for (argument_dialog.cpp).
platform::DialogTemplate ArgumentDialog();

// "TAGFILES": the wildcard pattern that tags files by name (tagfiles_dialog.cpp).
platform::DialogTemplate TagFilesDialog();

// "CHGATTR", "SETDATE" and "RENAME": the file dialogs that need no copy
// engine (file_dialogs.cpp).
platform::DialogTemplate ChangeAttributesDialog();
platform::DialogTemplate SetDateDialog();
platform::DialogTemplate RenameDialog();
platform::DialogTemplate FileCopyDialog();
platform::DialogTemplate FileMoveDialog();
platform::DialogTemplate OneFileCopyDialog();
platform::DialogTemplate OneFileMoveDialog();

// "ALARM": the five daily alarms (alarm_dialog.cpp).
platform::DialogTemplate AlarmDialog();

// "PHONES": the phone directory and the dialer (phone_dialog.cpp).
platform::DialogTemplate PhoneDialog();

// "PREFERENCES": the settings of the Preferences dialog (preferences_dialog.cpp).
platform::DialogTemplate PreferencesDialog();

// "EXTENSIONS": the editor of WIN.INI's extension associations (extension_dialog.cpp).
platform::DialogTemplate ExtensionDialog();

// Control, command and resource ids of PALVERN, shared by the resource table
// (resources/palvern/) and the program's code.
#pragma once

// Resource names.
#define PALVERN_CLASS_NAME "Palvrn21"  // window class, icon and accelerator table
#define PALVERN_ICON_NAME "Palvrn21"
#define PALVERN_ACCELERATORS_NAME "Palvrn21"
#define PALVERN_BUSY_CURSOR_NAME "Sleepy"

// Child controls of the main window.
#define IDC_CMDLINE_BUTTON 12  // " Command Line " button; also the command that opens the dialog
#define IDC_FILELIST 13        // the file list
#define IDC_PATHLABEL 14       // the current directory line
#define IDC_CLOCKPANEL 15      // date, time, RAM and disk
#define IDC_STATUSLINE 16      // the status line

// The thirteen key buttons: F1 ... F12 are 401 ... 412, Esc is 413.
#define IDC_KEY_FIRST 401
#define IDC_KEY_F1 401
#define IDC_KEY_F10 410  // also the F10 accelerator
#define IDC_KEY_F12 412
#define IDC_KEY_ESC 413  // parent directory
#define IDC_KEY_LAST 413

// System menu commands added by the main window.
#define IDM_REBOOT 398    // "Re&boot Computer" (root copy only)
#define IDM_RESTART 399   // "Res&tart Windows" (root copy only)
#define IDM_CMDLINE 400   // "PV Command &Line"

// The one-second timer of the clock panel.
#define IDT_CLOCK 1

// The ALARM dialog.
#define IDC_ALARM1_GROUP 189
#define IDC_ALARM1_TIME 228
#define IDC_ALARM1_MESSAGE 209
#define IDC_ALARM1_EVENT 210
#define IDC_ALARM1_ENABLED 212
#define IDC_ALARM2_GROUP 194
#define IDC_ALARM2_TIME 179
#define IDC_ALARM2_MESSAGE 181
#define IDC_ALARM2_EVENT 183
#define IDC_ALARM2_ENABLED 185
#define IDC_ALARM3_GROUP 195
#define IDC_ALARM3_TIME 186
#define IDC_ALARM3_MESSAGE 188
#define IDC_ALARM3_EVENT 187
#define IDC_ALARM3_ENABLED 199
#define IDC_ALARM4_GROUP 196
#define IDC_ALARM4_TIME 200
#define IDC_ALARM4_MESSAGE 202
#define IDC_ALARM4_EVENT 207
#define IDC_ALARM4_ENABLED 208
#define IDC_ALARM5_GROUP 232
#define IDC_ALARM5_TIME 233
#define IDC_ALARM5_MESSAGE 234
#define IDC_ALARM5_EVENT 236
#define IDC_ALARM5_ENABLED 244
#define IDC_ALARM_ACCEPT 227
#define IDC_ALARM_CANCEL 229
#define IDC_ALARM_RESET 226
#define IDC_ALARM_STORE 192

// The ARGUMENT dialog: one value asked for a command.
#define IDC_ARGUMENT_LABEL 133   // "Enter value for"
#define IDC_ARGUMENT_EDIT 134    // the value
#define IDC_ARGUMENT_PROMPT 135  // the prompt
#define IDC_ARGUMENT_CANCEL 136
#define IDC_ARGUMENT_OK 137

// The CMDLINE dialog: one typed command, and the history of those before it.
#define IDC_CMDLINE_COMBO 104       // the command, with the history in its drop-down list
#define IDC_CMDLINE_CANCEL 126
#define IDC_CMDLINE_OK 127
#define IDC_CMDLINE_DOWNWARDS 138   // "Delete D&ownwards"
#define IDC_CMDLINE_CURRENT 139     // "Delete Cu&rrent"
#define IDC_CMDLINE_UPWARDS 141     // "Delete &Upwards"
#define IDC_CMDLINE_DELETE 142      // "&Delete"
#define IDC_CMDLINE_FULLSCREEN 167  // "Run full screen"
#define IDC_CMDLINE_NORMAL 172      // "Run normal size"
#define IDC_CMDLINE_ICON 174        // "Load as icon"
#define IDC_CMDLINE_RUNGROUP 175    // "Run Options"
#define IDC_CMDLINE_CLEANUP 176     // "Cleanup Options"

// The TAGFILES dialog.
#define IDC_TAGFILES_PATTERN 117
#define IDC_TAGFILES_CANCEL 118
#define IDC_TAGFILES_OK 119

// The CHGATTR dialog: the attributes given to the tagged entries.
#define IDC_CHGATTR_GROUP 103     // "Select"
#define IDC_CHGATTR_ARCHIVE 108   // "Archive"
#define IDC_CHGATTR_OK 109
#define IDC_CHGATTR_HIDDEN 111    // "Hidden"
#define IDC_CHGATTR_SYSTEM 112    // "System"
#define IDC_CHGATTR_CANCEL 113
#define IDC_CHGATTR_READONLY 120  // "Read Only"

// The SETDATE dialog: a date and time for the tagged files or the clock.
#define IDC_SETDATE_CANCEL 165
#define IDC_SETDATE_TIME 166
#define IDC_SETDATE_OK 168
#define IDC_SETDATE_DATE 169
#define IDC_SETDATE_DATELABEL 170  // "Date : MM / DD / YY"
#define IDC_SETDATE_TIMELABEL 171  // "Time:  HH : MM"

// The RENAME dialog: the new name of the current entry.
#define IDC_RENAME_LABEL 128  // "Enter new filespec:"
#define IDC_RENAME_NAME 130
#define IDC_RENAME_OK 131
#define IDC_RENAME_CANCEL 132

// The copy and move dialogs: FILECOPY and FILEMOVE for the tagged files,
// ONEFILECOPY and ONEFILEMOVE for the current file. All four share label 104.
#define IDC_COPY_LABEL 104         // "Enter destination ..."
#define IDC_FILECOPY_DEST 116
#define IDC_FILECOPY_UPDATE 194    // "Update only - no newer files replaced"
#define IDC_FILECOPY_OK 115
#define IDC_FILECOPY_CANCEL 107
#define IDC_FILEMOVE_DEST 114
#define IDC_FILEMOVE_OK 105
#define IDC_FILEMOVE_CANCEL 106
#define IDC_ONEFILECOPY_DEST 110
#define IDC_ONEFILECOPY_OK 121
#define IDC_ONEFILECOPY_CANCEL 122
#define IDC_ONEFILEMOVE_DEST 123
#define IDC_ONEFILEMOVE_OK 124
#define IDC_ONEFILEMOVE_CANCEL 125

// The PHONES dialog: the phone directory and the dialer.
#define IDC_PHONE_ENTRY 189
#define IDC_PHONE_LIST 219
#define IDC_PHONE_CANCEL 195
#define IDC_PHONE_ADD 216
#define IDC_PHONE_DELETE 217
#define IDC_PHONE_SAVE 214
#define IDC_PHONE_RELOAD 215
#define IDC_PHONE_DIAL 213

// The FIND dialog: the lines of the current directory's files that hold a text.
#define IDC_FIND_LIST 160
#define IDC_FIND_EDIT 163
#define IDC_FIND_CANCEL 164
#define IDC_FIND_CLIPBOARD 133  // "Cop&y to Clipboard"
#define IDC_FIND_PRINT 140      // "Copy to &Printer"

// The WHEREIS dialog: the files of the current drive whose name matches.
#define IDC_WHERE_LIST 157
#define IDC_WHERE_GOTO 159
#define IDC_WHERE_CANCEL 161
#define IDC_WHERE_CLIPBOARD 170  // "Cop&y to Clipboard"
#define IDC_WHERE_PRINT 196      // "Copy to &Printer"

// The CONFIG dialog: the printing layout.
#define IDC_CONFIG_GROUP 140        // "Line Length"
#define IDC_CONFIG_80 148           // "  80 Characters Maximum"
#define IDC_CONFIG_110 143          // "110 Characters Maximum"
#define IDC_CONFIG_132 146          // "132 Characters Maximum"
#define IDC_CONFIG_HEADINGS 153
#define IDC_CONFIG_PAGENUMS 147
#define IDC_CONFIG_LINENUMS 149
#define IDC_CONFIG_24HOUR 150
#define IDC_CONFIG_INDEPENDENT 158
#define IDC_CONFIG_DRAFT 151
#define IDC_CONFIG_TEXTFIXED 162
#define IDC_CONFIG_ACCEPT 155
#define IDC_CONFIG_CANCEL 152
#define IDC_CONFIG_RESET 154
#define IDC_CONFIG_SAVE 156         // "Accept and &save settings"

// The ABORTPRINT dialog: the file and page being printed, and Cancel.
#define IDC_ABORT_FILELABEL 140     // "File:"
#define IDC_ABORT_PAGELABEL 143     // "Page:"
#define IDC_ABORT_PAGE 144
#define IDC_ABORT_FILE 145
#define IDC_ABORT_CANCEL 102

// The PREFERENCES dialog.
#define IDC_PREF_EDITOR_GROUP 236    // "Editor Settings"
#define IDC_PREF_EDITOR_LABEL 183    // "Path for text editor:"
#define IDC_PREF_EDITOR 204          // EditorName, upper case
#define IDC_PREF_EDITLINE_LABEL 185  // "Command to start editor on a specified line:"
#define IDC_PREF_EDITLINE 182        // EditLine
#define IDC_PREF_KEYS_GROUP 199      // "User Assigned Commands"
#define IDC_PREF_KEYS 240            // the function keys F1 ... F12, sorted
#define IDC_PREF_CHANGE 191          // "Change", hidden until the key text is edited
#define IDC_PREF_MAIL_GROUP 194      // "Paths for mail files"
#define IDC_PREF_MAIL_IN_LABEL 179
#define IDC_PREF_MAIL_IN 193
#define IDC_PREF_MAIL_OUT_LABEL 196
#define IDC_PREF_MAIL_OUT 197
#define IDC_PREF_MODEM_GROUP 218  // "Modem (dialing) Setup"
#define IDC_PREF_INIT_LABEL 234
#define IDC_PREF_INIT 220
#define IDC_PREF_PREFIX_LABEL 233
#define IDC_PREF_PREFIX 221
#define IDC_PREF_SUFFIX_LABEL 232
#define IDC_PREF_SUFFIX 222
#define IDC_PREF_SPEED_LABEL 231
#define IDC_PREF_SPEED 223
#define IDC_PREF_PORT_LABEL 225
#define IDC_PREF_PORT 224
#define IDC_PREF_MISC_GROUP 195  // "Miscellaneous"
#define IDC_PREF_IGNORE_LABEL 202
#define IDC_PREF_IGNORE 198  // IgnoreDrives, upper case
#define IDC_PREF_CAPTION_LABEL 133
#define IDC_PREF_CAPTION 129
#define IDC_PREF_RED_LABEL 208
#define IDC_PREF_RED 211
#define IDC_PREF_GREEN_LABEL 209
#define IDC_PREF_GREEN 205
#define IDC_PREF_BLUE_LABEL 210
#define IDC_PREF_BLUE 206
#define IDC_PREF_WINCLOSE 235
#define IDC_PREF_REQUIRECONF 173
#define IDC_PREF_FLEXSIZE 184
#define IDC_PREF_SHARETIME 128
#define IDC_PREF_KEEPOPEN 180
#define IDC_PREF_ALLOWDIAL 237
#define IDC_PREF_BEEP 103
#define IDC_PREF_CASESENSITIVE 245
#define IDC_PREF_WHOLEWORD 247
#define IDC_PREF_VISUALBEEP 175
#define IDC_PREF_SHRINK 190
#define IDC_PREF_LONGNAMES 248
#define IDC_PREF_LOG_GROUP 140  // "Palvern Log File"
#define IDC_PREF_LOG 238
#define IDC_PREF_LOGPATH_LABEL 244
#define IDC_PREF_LOGPATH 239
#define IDC_PREF_SORT_GROUP 170  // "Sort Files Based On"
#define IDC_PREF_SORT_NAME 230
#define IDC_PREF_SORT_EXTENSION 176
#define IDC_PREF_SORT_DATE 171
#define IDC_PREF_ACCEPT 201
#define IDC_PREF_CANCEL 177
#define IDC_PREF_RESET 178
#define IDC_PREF_SAVE 203  // "Accept and &Save New Values", the default

// The EXTENSIONS dialog.
#define IDC_EXT_EXTENSION_LABEL 225  // "Extension to edit:"
#define IDC_EXT_EXTENSION 231
#define IDC_EXT_PATH_LABEL 234  // "Program path:"
#define IDC_EXT_PATH 218
#define IDC_EXT_CANCEL 246
#define IDC_EXT_RESET 241
#define IDC_EXT_CONTINUE 242  // "&Install this Extension and Continue", the default
#define IDC_EXT_EXIT 243      // "Install this Extension and &Exit"

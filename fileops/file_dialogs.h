// The file dialogs: attributes (CHGATTR), dates and the system clock
// (SETDATE), renaming (RENAME), copying and moving the tagged files
// (FILECOPY, FILEMOVE) or the current file (ONEFILECOPY, ONEFILEMOVE)
// through the copy engine, and the touch command, which has no dialog.
//
// Each dialog is modal and lives for one command. On OK it reads its fields,
// ends itself and then does the work while its procedure is still active,
// so the boxes of the work are owned by the ended dialog. The work reads the
// names from the file list's lines and ends by rebuilding the list, which
// drops every tag. A walk over the tagged lines takes the set of tagged
// names before it starts, so a rebuild that a pumped message sets off in
// mid-walk cannot lose or shift the tags still to come.
//
// Only SETDATE keeps state between openings: the month, day, year, hour and
// minute it last read, each stored the moment it is read, valid or not.
#pragma once

#include <string>

#include "platform/types.h"

// The dialogs, each owned by `owner`.
void ChangeAttributes(HWND owner);    // ATTRIB, TATTRIB
void SetFileDates(HWND owner);        // SETDATE
void SetSystemClock(HWND owner);      // SYSDATE
void RenameCurrentEntry(HWND owner);  // RENAME
void CopyTaggedFiles(HWND owner);     // TCOPY
void MoveTaggedFiles(HWND owner);     // TMOVE
void CopyCurrentFile(HWND owner);     // COPY
void MoveCurrentFile(HWND owner);     // MOVE

BOOL CHGATTRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETDATEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RENAMEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FILECOPYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FILEMOVEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ONEFILECOPYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ONEFILEMOVEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the file of the current line (tagged 0) or every tagged file line
// (tagged 1) the current local date and time, to the minute. TOUCH, TTOUCH.
void TouchFiles(WORD tagged);

// The five values SETDATE keeps. Year is the year minus 1980.
struct SetDateValues {
    short Month = 0;
    short Day = 0;
    short Year = 0;
    short Hour = 0;
    short Minute = 0;
};

// Why SETDATE refused its fields: the box caption and text and the field
// that gets the focus. Caption empty when the text was accepted.
struct DateRejection {
    const char* Caption = "";
    const char* Text = "";
    int Field = 0;
};

// Reads the date field's text into values and checks it; then the time
// field's. Two-digit years 80 to 99 are 1980 to 1999 and 00 to 79 are 2000
// to 2079 (the years the file list shows with two digits).
DateRejection ReadDateText(const std::string& text, SetDateValues& values);
DateRejection ReadTimeText(const std::string& text, SetDateValues& values);

// The values SETDATE holds now, for the tests of a run.
SetDateValues& SetDateState();

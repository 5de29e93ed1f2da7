// The Settings record: every key of PALVERN.INI that is read at start-up.
//
// One record lives for the whole program run (UserSettings). Start-up fills
// it in two reads: the window keys before the main window exists
// (ReadWindowSettings) and the rest after it was created
// (ReadRemainingSettings); LoadMenuConfiguration, in between, fills
// PVCaption, FunctionKeys and AlarmSlots. Other subsystems read and change
// the fields directly; whoever saves settings writes only the keys it owns.
//
// Texts are owned copies kept within the length of the key's buffer: a longer
// value in the file is cut to that length when it is read. Flags and numbers
// are 16-bit signed, as the profile services return them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/menu_entry.h"

// The longest text each text key keeps (one less than its buffer).
constexpr std::size_t MAX_PATH_TEXT = 66;      // IgnoreDrives, LogFilePath, PVCaption, EditorName, MAIL_IN/OUT
constexpr std::size_t MAX_EDITLINE_TEXT = 31;  // EditLine
constexpr std::size_t MAX_USERKEY_TEXT = 255;  // User1 ... User12, Event n
constexpr std::size_t MAX_ALARM_TIME_TEXT = 5;
constexpr std::size_t MAX_ALARM_MESSAGE_TEXT = 127;

constexpr int FUNCTION_KEY_COUNT = 12;
constexpr int ALARM_SLOT_COUNT = 5;

// One of the five daily alarms (section ALARM, keys Enabled n, Time n,
// Message n, Event n for n = 1 to 5; slot n - 1 in memory).
struct AlarmSlot {
    std::int16_t Enabled = 0;
    std::int16_t Armed = 0;  // may still go off today
    std::int16_t Hour = 0;
    std::int16_t Minute = 0;
    std::string Message;  // at most 127 characters
    std::string Event;    // five brace fields; an empty Event never goes off
};

// Hour and Minute from a Time text: the hour is the number at its start, the
// minute the number from its fourth character on (so "7:30" gives 7:00).
void SetAlarmTime(AlarmSlot& slot, const std::string& timeText);

struct Settings {
    // [OPTIONS], read before the main window is created.
    std::int16_t StartX = 0;  // 0 centres the window
    std::int16_t StartY = 0;
    std::int16_t FlexSize = 0;
    std::int16_t Maximized = 0;  // the window starts filling the screen
    std::int16_t ShrinkOnRun = 0;
    std::string IgnoreDrives;  // upper case

    // [OPTIONS], read after the main window was created.
    std::int16_t SortMethod = 1;  // 1 name, 2 extension, 3 date and time
    std::int16_t AllowDial = 0;
    std::int16_t KeepOpen = 0;
    std::int16_t FindWholeWord = 0;
    std::int16_t FindCaseSensitive = 0;
    std::int16_t WinClose = 1;
    std::int16_t ShareTime = 1;
    std::int16_t Beep = 0;
    std::int16_t VisualBeep = 0;  // when on, Beep is on as well
    std::int16_t LogActive = 0;
    std::string LogFilePath;
    std::int16_t RequireConf = 1;
    std::int16_t LongNames = 0;  // list and name entries by their host names

    // [OPTIONS] read by LoadMenuConfiguration.
    std::string PVCaption;
    std::array<MenuEntry, FUNCTION_KEY_COUNT> FunctionKeys;  // F1 ... F12 from User1 ... User12

    // [EDITOR]
    std::string EditorName = "NOTEPAD.EXE";  // upper case
    std::string EditLine;

    // [COLOR]: the main window's background, each used as its low 8 bits.
    std::int16_t BkRed = 255;
    std::int16_t BkGreen = 255;
    std::int16_t BkBlue = 235;

    // [PRINTER]
    std::int16_t LineSize = 80;
    std::int16_t Headings = 1;
    std::int16_t PageNums = 1;
    std::int16_t Hour24 = 0;  // key "24Hour"
    std::int16_t LineNums = 1;
    std::int16_t Independent = 0;
    std::int16_t Draft = 0;
    std::int16_t TextFixed = 1;

    // [ALARM], read by LoadMenuConfiguration.
    std::array<AlarmSlot, ALARM_SLOT_COUNT> AlarmSlots;
};

extern Settings UserSettings;

// Start-up step 4: StartX, StartY, FlexSize, Maximized, ShrinkOnRun and
// IgnoreDrives from [OPTIONS] of iniPath.
void ReadWindowSettings(const std::string& iniPath, Settings& settings);

// Keeps whether the window fills the screen for the next start.
void WriteMaximized(const std::string& iniPath, bool maximized);

// Start-up step 8: the editor, the remaining options, the colour, RequireConf
// and the printer keys, in that order; VisualBeep on forces Beep on.
void ReadRemainingSettings(const std::string& iniPath, Settings& settings);

// Puts the DOS services in the name mode LongNames asks for, with the ANSI
// code page that goes with it (UTF-8 for long names), and takes the
// current directory again in the paths of that mode (the path label too).
// The caller rebuilds the file list.
void ApplyNameMode();

// Reads a text key through the profile services, cut to maxLength.
std::string ReadProfileText(const std::string& iniPath, const char* section, const char* key, const char* defaultText,
                            std::size_t maxLength);

// The value of an environment variable, whatever its length; empty when it is
// not set.
std::string EnvironmentValue(const std::string& name);

// The command interpreter COMSPEC names (empty when it is not set).
std::string CommandInterpreter();

// Reads an integer key through the profile services, as a 16-bit signed value.
std::int16_t ReadProfileInt(const std::string& iniPath, const char* section, const char* key, int defaultValue);

// The phone directory (section PHONES of the settings file) and the dialer:
// a voice call dialled through a modem on a serial port, the modem hung up
// once the person has picked up the phone.
#pragma once

#include <string>

#include "platform/types.h"

// The longest number the dialer sends.
constexpr std::size_t MAX_DIAL_NUMBER = 31;

BOOL PHONEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Adds Phone0, Phone1, ... to the list, up to the first missing or empty key.
void ReadPhoneList(HWND dialog);

// Writes the list's lines as Phone0, Phone1, ... and removes the key after
// the last, so that reading stops there.
void WritePhoneList(HWND dialog);

// The number at the end of a directory entry: the run of "1234567890-()."
// after its last other character ("Pizza 555-1234" dials 555-1234).
std::string NumberToDial(const std::string& entry);

// The keyword PHONE: the dialog, modal over `owner`.
void ShowPhoneDirectory(HWND owner);

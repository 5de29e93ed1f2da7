// The serial-port services: COMn ports on the host's serial devices through
// termios.
//
// COMn is /dev/ttyS(n-1) unless SYSTEM.INI [Ports] COMn= names another
// device (a USB modem, a pty). A port is opened without becoming the
// controlling terminal, and locked against a second user: flock on the
// device and a lock file named after it (LCK..ttyS0, holding the owner's
// pid) in the lock directory ([Ports] LockDirectory=, else /run/lock or
// /var/lock where writable). A lock whose process is gone is taken over;
// anything else under the lock's name keeps the port closed (port_lock.h).
// Closing puts the line settings back as they were found. [Ports] DialTimeout= (seconds, default 30) is how long a
// program waits for a modem's answer.
#pragma once

#include "platform/types.h"

// Error results of OpenComm and the other calls.
constexpr int IE_BADID = -1;      // no such port
constexpr int IE_OPEN = -2;       // already open, here or by another user
constexpr int IE_NOPEN = -3;      // not open
constexpr int IE_MEMORY = -4;     // no room for the queues
constexpr int IE_DEFAULT = -5;    // the port definition is not valid
constexpr int IE_HARDWARE = -10;  // the device cannot be used
constexpr int IE_BYTESIZE = -11;
constexpr int IE_BAUDRATE = -12;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;

constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// The device control block: a port's line settings.
struct DCB {
    int Id = 0;  // the port, as OpenComm returned it
    UINT BaudRate = 0;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    bool fDtrDisable = false;  // DTR off while the port is open
    bool fOutX = false;        // XON/XOFF on output
    bool fInX = false;         // XON/XOFF on input
};

// Fills `dcb` from a definition such as "COM2 2400, N, 8, 1" or
// "COM1:9600,e,7,2"; 0, or -1 when it is not valid.
int BuildCommDCB(LPCSTR definition, DCB* dcb);

// Opens "COMn"; the port's id (0 or more), or an IE_ code.
int OpenComm(LPCSTR port, UINT inQueue, UINT outQueue);
// Applies the line settings to the open port dcb->Id; 0 or an IE_ code.
int SetCommState(const DCB* dcb);
// The characters written (all of them unless the line stays blocked), or a
// negative count of those written when it fails.
int WriteComm(int id, LPCSTR bytes, int count);
// The characters waiting, up to `count`, without waiting for more; 0 when
// none are there, negative when the port fails.
int ReadComm(int id, LPSTR buffer, int count);
// Puts the line settings back and releases the port; 0 or IE_NOPEN.
int CloseComm(int id);

// The layer's own: waits up to `milliseconds` of real time for input on the
// port, processing no messages; TRUE when some is waiting.
BOOL WaitCommInput(int id, DWORD milliseconds);

// SYSTEM.INI [Ports] DialTimeout=, in seconds (30 when it is not set).
UINT GetCommDialTimeout();

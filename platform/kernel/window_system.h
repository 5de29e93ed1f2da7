// What KERNEL asks of the window system above it.
//
// KERNEL knows nothing of USER and GDI. The window system registers itself
// here when it starts, and KERNEL calls it to lend the terminal to a program
// run in the foreground and to report the window system's object tables for
// GETHEAPSPACES. With none registered (a program or a test of KERNEL alone),
// a foreground program simply runs and the tables are reported as empty.
#pragma once

#include "platform/types.h"

namespace platform {

// A module's object table, reported as a 64 KB heap.
struct HeapSpace {
    DWORD free = 0;
    DWORD total = 0;
};

}  // namespace platform

namespace platform::kernel {

enum class WindowModule { User, Gdi };

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Leave the screen and give the terminal away: before a program runs in
    // the foreground, and before this process is replaced or ends.
    virtual void giveTerminal() = 0;
    // A program run in the foreground has ended: take the terminal back and
    // redraw; the person comes back to the window system as from another
    // window.
    virtual void takeTerminalBack() = 0;

    virtual HeapSpace heapSpace(WindowModule module) = 0;
};

// Returns the previous one.
WindowSystem* setWindowSystem(WindowSystem* system);
WindowSystem* windowSystem();

}  // namespace platform::kernel

// Everything a program on the layer may call: the Windows 3.x-style services
// of USER, GDI, KERNEL, the DOS file services, the serial port and help.
// Programs include this header and nothing else of the layer.
#pragma once

#include "platform/types.h"

#if __has_include("platform/user/user.h")
#include "platform/user/user.h"
#endif
#if __has_include("platform/gdi/gdi.h")
#include "platform/gdi/gdi.h"
#endif
#if __has_include("platform/kernel/kernel.h")
#include "platform/kernel/kernel.h"
#endif
#if __has_include("platform/kernel/profile.h")
#include "platform/kernel/profile.h"
#endif
#if __has_include("platform/dos/dos.h")
#include "platform/dos/dos.h"
#endif
#if __has_include("platform/dos/dir_watch.h")
#include "platform/dos/dir_watch.h"
#endif
#if __has_include("platform/comm/comm.h")
#include "platform/comm/comm.h"
#endif
#if __has_include("platform/help/help.h")
#include "platform/help/help.h"
#endif

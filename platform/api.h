// Everything a program on the layer may call: the Windows 3.x-style services
// of USER, GDI, KERNEL, the DOS file services, the serial ports and help.
// Programs include this header and nothing else of the layer.
#pragma once

#include "platform/types.h"

#include "platform/comm/comm.h"
#include "platform/dos/dir_watch.h"
#include "platform/dos/dos.h"
#include "platform/gdi/gdi.h"
#include "platform/help/help.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile.h"
#include "platform/user/user.h"

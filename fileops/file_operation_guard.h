// One file operation at a time.
//
// In SAFE mode the long file operations (a copy, a walk of tagged files
// moved one by one, the removal of a directory tree) dispatch the waiting
// messages between their steps, so a key, a menu command or an alarm may
// start another file command in the middle of one. The file list, the
// current directory and the engine's result texts are shared by all of
// them, and a second walk over the same files would see the first one's
// work half done; so a file command that starts while an operation lets
// messages through is refused with a box naming that operation.
//
// The mark is set only while an operation dispatches messages: whatever
// runs then was started by one of those messages. The operations' own
// nested calls (a move's copy, a walk's copy of each file) come between
// two dispatches and are never refused. Measuring a tree changes nothing
// and dispatches without a mark of its own, so whatever mark it runs under
// stays.
#pragma once

#include "platform/types.h"

enum class FileOperation { None, Copy, Move, DeleteTree };

// Dispatches the waiting messages (PumpMessages) with `operation` marked as
// under way; the mark that was there before comes back afterwards.
void ShareTimeDuring(FileOperation operation);

// The operation that is dispatching messages now, or None.
FileOperation FileOperationUnderWay();

// Whether a file command must not start now. When it must not, the user
// hears a beep and reads, in a box owned by `ownerWindow`, which operation
// is under way.
bool RefusedWhileBusy(HWND ownerWindow);

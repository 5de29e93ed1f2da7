#include "fileops/file_operation_guard.h"

#include "core/status_log.h"
#include "platform/api.h"

namespace {

FileOperation g_underWay = FileOperation::None;

struct Refusal {
    const char* Caption;
    const char* Text;
};

Refusal RefusalFor(FileOperation operation) {
    switch (operation) {
    case FileOperation::Move:
        return {"Move in Progress", "Files are being moved.  Please try again when that move is done."};
    case FileOperation::DeleteTree:
        return {"Delete in Progress", "A directory tree is being deleted.  Please try again when that delete is done."};
    case FileOperation::Copy:
    case FileOperation::None: break;
    }
    return {"Copy in Progress", "Another file is being copied.  Please try again when that copy is done."};
}

}  // namespace

void ShareTimeDuring(FileOperation operation) {
    const FileOperation before = g_underWay;
    g_underWay = operation;
    PumpMessages();
    g_underWay = before;
}

FileOperation FileOperationUnderWay() { return g_underWay; }

bool RefusedWhileBusy(HWND ownerWindow) {
    if (g_underWay == FileOperation::None)
        return false;
    const Refusal refusal = RefusalFor(g_underWay);
    MessageBeep(0);
    MessageBox(ownerWindow, refusal.Text, refusal.Caption, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

#include "fileops/delete_shred.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"

namespace {

void RefuseShredding(const char* fileName) {
    MessageBeep(0);
    MessageBox(Shell.MainWindow,
               "Cannot open this file for shredding.  If it exists, it may be in use by another program.", fileName,
               MB_OK | MB_ICONEXCLAMATION);
}

// Writes `length` bytes of the pattern from the start of the open file.
bool Overwrite(int handle, std::int64_t length) {
    std::vector<BYTE> block(64 * 1024, SHRED_PATTERN);
    std::int64_t left = length;
    while (left > 0) {
        const unsigned chunk =
            static_cast<unsigned>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        const int written = dos_write(handle, block.data(), chunk);
        if (written <= 0)
            return false;
        left -= written;
    }
    return true;
}

}  // namespace

void DeleteListedFile(HWND ownerWindow, int index, WORD warn, WORD readOnly, WORD isDirectory, const char* fileName) {
    if (readOnly) {
        if (warn) {
            SignalTaskDone();
            MessageBox(ownerWindow, "File is READ ONLY.  You must change that attribute first, then you can delete it.",
                       "Read/Only File", MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    if (isDirectory || !fileName)
        return;
    SendMessage(Shell.FileListBox, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // A refusal is not reported: the next rebuild shows the file again.
    dos_unlink(fileName);
}

void ShredFile(const char* fileName) {
    if (!fileName)
        return;
    // One open for the whole shredding, of the listed entry itself: a link
    // is refused rather than followed to a file that may lie anywhere, and
    // a pipe or device rather than waited on. The pattern then reaches
    // exactly the file that was opened, whatever happens to its name.
    const int handle = dos_open(fileName, DOS_O_RDWR | DOS_O_BINARY | DOS_O_NOFOLLOW);
    if (handle < 0) {
        RefuseShredding(fileName);
        return;
    }
    const std::int64_t length = dos_filelength64(handle);
    // The file is overwritten without cutting it first, so that the pattern
    // lands on the blocks that hold the old contents instead of on freshly
    // allocated ones; the cut afterwards drops whatever was appended
    // meanwhile. The commit puts the pattern on the disk before the delete,
    // which would otherwise let the unwritten blocks go as they were.
    const bool overwritten =
        length >= 0 && Overwrite(handle, length) && dos_chsize64(handle, length) == 0 && dos_commit(handle) == 0;
    const bool closed = dos_close(handle) == 0;
    // A file whose contents could not all be overwritten stays, so that the
    // user can see that the shredding did not take place.
    if (!overwritten || !closed) {
        RefuseShredding(fileName);
        return;
    }
    dos_unlink(fileName);
}

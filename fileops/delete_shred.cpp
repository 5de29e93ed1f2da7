#include "fileops/delete_shred.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/api.h"
#include "shell/shell_state.h"
#include "shell/status_log.h"

namespace {

void RefuseShredding(const char* fileName)
{
    MessageBeep(0);
    MessageBox(Shell.MainWindow,
               "Cannot open this file for shredding.  If it exists, it may be in use by another program.", fileName,
               MB_OK | MB_ICONEXCLAMATION);
}

// Writes `length` bytes of the pattern from the start of the open file.
bool Overwrite(int handle, std::int64_t length)
{
    std::vector<BYTE> block(64 * 1024, SHRED_PATTERN);
    std::int64_t left = length;
    while (left > 0) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        const int written = dos_write(handle, block.data(), chunk);
        if (written <= 0)
            return false;
        left -= written;
    }
    return true;
}

// Whether the name is a symbolic link on the host. Its contents are those
// of the file it points to, which may lie anywhere; shredding through it
// would wipe that file and then delete only the link.
bool IsLink(const char* fileName)
{
    dos_find_t entry;
    if (dos_findfirst(fileName, DOS_A_HIDDEN | DOS_A_SYSTEM, &entry) != 0)
        return false;
    const bool link = entry.is_link != 0;
    dos_findclose(&entry);
    return link;
}

}  // namespace

void DeleteListedFile(HWND ownerWindow, int index, WORD warn, WORD readOnly, WORD isDirectory, const char* fileName)
{
    if (readOnly) {
        if (warn) {
            SignalTaskDone();
            MessageBox(ownerWindow,
                       "File is READ ONLY.  You must change that attribute first, then you can delete it.",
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

void ShredFile(const char* fileName)
{
    if (!fileName)
        return;
    if (IsLink(fileName)) {
        RefuseShredding(fileName);
        return;
    }
    const int reader = dos_open(fileName, DOS_O_RDONLY | DOS_O_BINARY);
    if (reader < 0) {
        RefuseShredding(fileName);
        return;
    }
    const std::int64_t length = dos_filelength64(reader);
    dos_close(reader);
    if (length < 0) {
        RefuseShredding(fileName);
        return;
    }
    // The file is opened without cutting it, so that the pattern lands on the
    // blocks that hold the old contents instead of on freshly allocated ones.
    const int writer = dos_open(fileName, DOS_O_WRONLY | DOS_O_BINARY);
    if (writer < 0) {
        RefuseShredding(fileName);
        return;
    }
    const bool overwritten = Overwrite(writer, length);
    const bool closed = dos_close(writer) == 0;
    // A file whose contents could not all be overwritten stays, so that the
    // user can see that the shredding did not take place.
    if (!overwritten || !closed) {
        RefuseShredding(fileName);
        return;
    }
    dos_unlink(fileName);
}

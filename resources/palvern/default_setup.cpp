#include <string>

#include "platform/api.h"
#include "resources/palvern/default_files.h"

void WriteDefaultSetup() {
    char windows[80] = {};
    const UINT length = GetWindowsDirectory(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows)
        return;
    std::string directory = windows;
    if (directory.back() != '\\')
        directory += '\\';
    for (const DefaultFile& file : DefaultSetupFiles()) {
        const std::string path = directory + file.Name;
        // Settings files get DOS line ends; the manual is copied as it is.
        const std::string name = file.Name;
        const bool settings = name.size() > 4 && name.compare(name.size() - 4, 4, ".INI") == 0;
        // Created only when it does not exist: a user's file is never replaced.
        const int handle =
            dos_sopen(path.c_str(), DOS_O_WRONLY | DOS_O_CREAT | DOS_O_EXCL | (settings ? DOS_O_TEXT : DOS_O_BINARY),
                      DOS_SH_DENYWR);
        if (handle < 0)
            continue;
        dos_write(handle, file.Text.data(), static_cast<unsigned>(file.Text.size()));
        dos_close(handle);
    }
}

#include "fileops/copy_engine.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/share_pace.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "platform/api.h"

namespace {

constexpr UINT kBoxType = MB_OK | MB_ICONEXCLAMATION;

std::string Resolved(const char* path) {
    char full[COPY_PATH_SIZE];
    if (path && dos_fullpath(full, path, sizeof full))
        return full;
    return path ? path : "";
}

// The last name of a path, after its last backslash or its drive's colon.
std::string LastName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The directory of a full file path, as dos_creattemp takes it.
std::string DirectoryOf(const std::string& fullPath) {
    const std::size_t cut = fullPath.rfind('\\');
    if (cut == std::string::npos)
        return fullPath;
    return fullPath.substr(0, cut + 1);
}

bool SameLetter(const char* a, const char* b) {
    return a[0] && b[0]
           && std::toupper(static_cast<unsigned char>(a[0])) == std::toupper(static_cast<unsigned char>(b[0]));
}

// The host name `destination` should take: the source's own when the
// destination has the name the source shows, so that a file shown by an
// alias keeps its real name in its new directory; none (the name as typed,
// in lower case) when the user gave it another name.
bool KeptHostName(const std::string& source, const std::string& destination, char* hostName, int size) {
    const std::string sourceName = LastName(source);
    const std::string destinationName = LastName(destination);
    if (sourceName.empty() || sourceName.size() != destinationName.size())
        return false;
    for (std::size_t i = 0; i < sourceName.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(sourceName[i]))
            != std::toupper(static_cast<unsigned char>(destinationName[i])))
            return false;
    }
    return dos_hostname(source.c_str(), hostName, size) == 0;
}

bool Exists(const char* path) {
    unsigned attributes = 0;
    return dos_getfileattr(path, &attributes) == 0;
}

bool IsDirectory(const char* path) {
    unsigned attributes = 0;
    return dos_getfileattr(path, &attributes) == 0 && (attributes & DOS_A_SUBDIR);
}

// Whether an existing destination would accept being written, asked without
// cutting it: a directory, a read-only file, a device or a file another
// task holds deny-write all say no, and the copy then never starts.
bool DestinationWritable(const char* destination) {
    if (!Exists(destination))
        return true;
    const int probe = dos_open(destination, DOS_O_WRONLY | DOS_O_BINARY);
    if (probe < 0)
        return false;
    dos_close(probe);
    return true;
}

void BadDestination(HWND ownerWindow, const char* destination) {
    SignalTaskDone();
    MessageBoxPrintf(ownerWindow, "Bad Destination", kBoxType, "Unable to open destination %s", destination);
}

// The copy buffer: a movable global block for one file, locked while the
// loop reads into it and unlocked while messages are dispatched.
class CopyBuffer {
public:
    explicit CopyBuffer(DWORD size) {
        m_block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!m_block) {
            const DWORD largest = GlobalCompact(size);
            if (largest > 0)
                m_block = GlobalAlloc(GMEM_MOVEABLE, largest), size = largest;
        }
        m_size = m_block ? size : 0;
    }
    ~CopyBuffer() {
        if (m_block) {
            while (GlobalUnlock(m_block)) {
            }
            GlobalFree(m_block);
        }
    }
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;

    bool valid() const { return m_block != 0; }
    DWORD size() const { return m_size; }
    void* lock() { return GlobalLock(m_block); }
    void unlock() { GlobalUnlock(m_block); }

private:
    HGLOBAL m_block = 0;
    DWORD m_size = 0;
};

enum class LoopEnd { Done, ReadFailed, WriteFailed, DiskFull };

// The most the kernel copies in one step. The buffer's sizes are what one
// read and one write carry; the kernel copies from file to file without
// them, and at those sizes it spends more of its time on each call than on
// the bytes. A FAST copy takes steps of this size throughout.
constexpr DWORD kKernelStepMax = 2 << 20;

// How much a SAFE copy lets the kernel copy between two rounds of messages:
// from the page cache the kernel copies megabytes in the time a key or a
// clock tick can wait unnoticed, a slow disk or a network drive far less.
// It never falls below the SAFE buffer's size.
SharePace SafeCopyPace() { return SharePace(8 * SAFE_COPY_BUFFER, SAFE_COPY_BUFFER, kKernelStepMax); }

LoopEnd CopyBlocks(int from, int to, CopyBuffer& buffer, bool safe) {
    void* data = buffer.lock();
    LoopEnd end = LoopEnd::Done;
    // Each step goes from file to file inside the kernel where it can,
    // which spares the two copies through the buffer; the buffer carries
    // the blocks where the kernel cannot (another file system, an old
    // kernel), from the first block that meets that on.
    bool inKernel = true;
    SharePace pace = SafeCopyPace();
    for (;;) {
        int got = -1;
        if (inKernel) {
            const DWORD started = GetTickCount();
            got = dos_copydata(from, to, safe ? pace.step() : kKernelStepMax);
            if (safe)
                pace.took(GetTickCount() - started);
            if (got < 0 && dos_lasterror() == DOS_ERROR_INVALID_FUNCTION)
                inKernel = false;
            else if (got < 0) {
                // The layer cannot tell a failed read from a failed write
                // here, and only a full disk matters to the caller.
                end = dos_lasterror() == DOS_ERROR_DISK_FULL ? LoopEnd::DiskFull : LoopEnd::WriteFailed;
                break;
            } else if (got == 0) {
                break;
            }
        }
        if (!inKernel) {
            got = dos_read(from, data, buffer.size());
            if (got <= 0) {
                if (got < 0)
                    end = LoopEnd::ReadFailed;
                break;
            }
            // A write that fails ends the copy at once: the length test
            // after the loop reports the short copy.
            if (dos_write(to, data, static_cast<unsigned>(got)) != got) {
                end = dos_lasterror() == DOS_ERROR_DISK_FULL ? LoopEnd::DiskFull : LoopEnd::WriteFailed;
                break;
            }
        }
        if (safe) {
            buffer.unlock();
            ShareTimeDuring(FileOperation::Copy);
            data = buffer.lock();
        }
    }
    buffer.unlock();
    return end;
}

// The copy's permissions, set through its handle while it still has its
// own name and only its owner may read it: the source's, as `modeFlags`
// says, and none that a file it is to replace lacks, so that a copy is
// never more open than its source. Where the file system keeps no
// permissions the copy stays its owner's.
void GiveCopyItsMode(int from, int to, const std::string& finalPath, unsigned modeFlags) {
    const int replaced = dos_open(finalPath.c_str(), DOS_O_RDONLY | DOS_O_BINARY | DOS_O_NOFOLLOW);
    (void)dos_copymode(from, to, replaced < 0 ? -1 : replaced, modeFlags);
    if (replaced >= 0)
        dos_close(replaced);
}

}  // namespace

CopyMode CurrentCopyMode() { return UserSettings.ShareTime ? CopyMode::Safe : CopyMode::Fast; }

int CopyEngineBusy() { return FileOperationUnderWay() == FileOperation::Copy ? 1 : 0; }

namespace {

// CopyOneFile, with the permissions `modeFlags` gives (dos_copymode): a
// copy takes its source's less the umask, a move across drives keeps them.
int CopyWithMode(HWND ownerWindow, const char* source, const char* destination, unsigned modeFlags) {
    if (!source || !destination || RefusedWhileBusy(ownerWindow))
        return -1;
    const int from = dos_sopen(source, DOS_O_RDONLY | DOS_O_BINARY, DOS_SH_DENYWR);
    if (from < 0) {
        SignalTaskDone();
        MessageBoxPrintf(ownerWindow, "Bad Source", kBoxType, "Unable to open source file %s", source);
        return -1;
    }
    WORD date = 0;
    WORD time = 0;
    dos_getftime(from, &date, &time);

    // Whatever names lead there, the destination is never the source: the
    // copy would cut the very file it reads. The looks at the destination
    // are one step, which checks the way to it once.
    std::string finalPath;
    int to = -1;
    bool ontoItself = false;
    {
        const DosStep destinationLooks;
        ontoItself = dos_samefile(source, destination) != 0;
        if (!ontoItself) {
            finalPath = Resolved(destination);
            char staging[COPY_PATH_SIZE] = {};
            std::snprintf(staging, sizeof staging, "%s", DirectoryOf(finalPath).c_str());
            to = DestinationWritable(destination) ? dos_creattemp(staging, DOS_A_NORMAL) : -1;
        }
    }
    if (ontoItself) {
        dos_close(from);
        SignalTaskDone();
        MessageBoxPrintf(ownerWindow, "Bad Destination", kBoxType, "Unable to copy %s onto itself.", source);
        return -1;
    }
    if (to < 0) {
        BadDestination(ownerWindow, destination);
        dos_close(from);
        return -1;
    }

    const std::int64_t length = dos_filelength64(from);
    const bool fast = CurrentCopyMode() == CopyMode::Fast;
    // A copy that ends well puts back the cursor it found: a command over
    // many files shows its busy cursor once, not a change of the cursor
    // (and a frame drawn at once) before and after every file.
    const HCURSOR shown = GetCursor();
    DWORD size = SAFE_COPY_BUFFER;
    if (fast) {
        SetCursor(Shell.BusyCursor);
        size = length > static_cast<std::int64_t>(FAST_COPY_BUFFER) ? FAST_COPY_BUFFER : static_cast<DWORD>(length);
    } else {
        SetCursor(Shell.ArrowCursor);
    }

    LoopEnd end = LoopEnd::Done;
    {
        CopyBuffer buffer(size);
        if (!buffer.valid()) {
            // The copy under its own name goes: an existing destination is
            // left as it was rather than cut to nothing.
            dos_unlinktemp(to);
            dos_close(to);
            dos_close(from);
            SetCursor(Shell.ArrowCursor);
            SignalTaskDone();
            MessageBox(ownerWindow, "Unable to allocate memory for the copy buffer.", "Not Enough Memory", kBoxType);
            return -1;
        }
        end = CopyBlocks(from, to, buffer, !fast);
    }
    GiveCopyItsMode(from, to, finalPath, modeFlags);
    dos_setftime(to, date, time);
    dos_close(from);
    const std::int64_t copied = dos_filelength64(to);

    // A copy broken off by anything but a full disk is no use to anyone:
    // it goes, and whatever had the destination's name keeps it. The copy
    // leaves its staging name through its handle only: another entry may
    // have that name by now.
    if (end == LoopEnd::ReadFailed || end == LoopEnd::WriteFailed) {
        dos_unlinktemp(to);
        dos_close(to);
        SetCursor(Shell.ArrowCursor);
        SignalTaskDone();
        if (end == LoopEnd::ReadFailed)
            MessageBoxPrintf(ownerWindow, "Bad Source", kBoxType, "Unable to read source file %s", source);
        else
            MessageBoxPrintf(ownerWindow, "Bad Destination", kBoxType, "Unable to write destination %s", destination);
        return -1;
    }
    char hostName[256];
    const bool keep = KeptHostName(Resolved(source), finalPath, hostName, sizeof hostName);
    const bool placed = dos_renametemp(to, finalPath.c_str(), keep ? hostName : nullptr, DOS_RENAME_REPLACE) == 0;
    if (!placed)
        dos_unlinktemp(to);
    dos_close(to);
    if (!placed) {
        SetCursor(Shell.ArrowCursor);
        BadDestination(ownerWindow, destination);
        return -1;
    }
    if (copied == length) {
        SetCursor(shown);
        return 0;
    }
    SetCursor(Shell.ArrowCursor);

    if (UserSettings.Beep) {
        SignalTaskDone();
        SignalTaskDone();
        SignalTaskDone();
    }
    MessageBoxPrintf(Shell.MainWindow, "File Copy Warning", kBoxType,
                     "The destination file\n\n\t%s\n\nis not the same size as the original file\n\n\t%s\n\n"
                     "probably because there was insufficient room to copy it.  Please check the result of this "
                     "copy operation carefully.  You will probably want to delete that partial file.",
                     destination, source);
    return -1;
}

}  // namespace

int CopyOneFile(HWND ownerWindow, const char* source, const char* destination) {
    return CopyWithMode(ownerWindow, source, destination, DOS_MODE_UMASK);
}

namespace {

// A move to another drive or file system: the copy, and only once it is
// whole and closed under its name, the removal of the source.
int MoveByCopy(HWND ownerWindow, const char* source, const char* destination) {
    if (Exists(destination)) {
        SignalTaskDone();
        MessageBox(ownerWindow, "Cannot move - file already exists.\nUse COPY command instead of MOVE.", "Can't Move",
                   kBoxType);
        return -1;
    }
    ShowStatus("MOVING: %s => %s", source, destination);
    if (CurrentCopyMode() == CopyMode::Fast)
        SetCursor(Shell.BusyCursor);
    // The copy succeeds only with the whole copy in place under its
    // final name and of the source's length; only then does the source go.
    if (CopyWithMode(ownerWindow, source, destination, DOS_MODE_EXACT) != 0) {
        SignalTaskDone();
        MessageBox(ownerWindow, "Cross-drive move not possible, original file retained.", "Can't Move", kBoxType);
        SetCursor(Shell.ArrowCursor);
        return -1;
    }
    if (dos_unlink(source) != 0) {
        SetCursor(Shell.ArrowCursor);
        SignalTaskDone();
        MessageBoxPrintf(ownerWindow, "Can't Move", kBoxType,
                         "The file was copied to %s, but the original %s could not be deleted.", destination, source);
        return -1;
    }
    SetCursor(Shell.ArrowCursor);
    if (UserSettings.Beep)
        SignalTaskDone();
    return 0;
}

}  // namespace

int MoveOneFile(HWND ownerWindow, const char* source, const char* destination) {
    if (!source || !destination || RefusedWhileBusy(ownerWindow))
        return -1;
    if (dos_samefile(source, destination)) {
        SignalTaskDone();
        MessageBoxPrintf(ownerWindow, "Can't Move", kBoxType, "Unable to move %s onto itself.", source);
        return -1;
    }
    if (SameLetter(source, destination)) {
        char hostName[256];
        const bool keep = KeptHostName(Resolved(source), Resolved(destination), hostName, sizeof hostName);
        // The rename never replaces a file that has the destination's name.
        if (dos_renameas(source, destination, keep ? hostName : nullptr, 0) == 0)
            return 0;
        if (dos_lasterror() != DOS_ERROR_NOT_SAME_DEVICE) {
            SignalTaskDone();
            MessageBox(ownerWindow, "Unable to move file, may already exist.", "Can't Move", kBoxType);
            return -1;
        }
        // The two names lie on two file systems of one drive: a file goes as
        // it goes to another drive, which no directory does.
        if (IsDirectory(source)) {
            SignalTaskDone();
            MessageBoxPrintf(ownerWindow, "Can't Move", kBoxType,
                             "The directory %s cannot be moved to another file system; it is left where it is.",
                             source);
            return -1;
        }
    }
    return MoveByCopy(ownerWindow, source, destination);
}

namespace {

// The packed stamp of a file as one number that compares date first.
bool ReadStamp(const char* path, std::uint32_t* stamp) {
    const int handle = dos_open(path, DOS_O_RDONLY | DOS_O_BINARY);
    if (handle < 0)
        return false;
    WORD date = 0;
    WORD time = 0;
    const bool read = dos_getftime(handle, &date, &time) == 0;
    dos_close(handle);
    *stamp = static_cast<std::uint32_t>(date) << 16 | time;
    return read;
}

}  // namespace

int SourceIsNewer(const char* source, const char* destination) {
    std::uint32_t destinationStamp = 0;
    if (!ReadStamp(destination, &destinationStamp))
        return 1;
    std::uint32_t sourceStamp = 0;
    if (!ReadStamp(source, &sourceStamp))
        return 0;
    return sourceStamp > destinationStamp ? 1 : 0;
}

int IsDirectoryPath(const char* path) {
    if (!path || !*path)
        return 0;
    if (path[std::strlen(path) - 1] == '\\')
        return 1;
    for (const int access : {DOS_O_RDONLY, DOS_O_WRONLY}) {
        const int handle = dos_open(path, access | DOS_O_BINARY);
        if (handle >= 0) {
            dos_close(handle);
            return 0;
        }
    }
    // Something that exists but cannot be opened as a file is a directory
    // only when it is one: an unreadable file or a device is not a place to
    // copy into.
    unsigned attributes = 0;
    return dos_getfileattr(path, &attributes) == 0 && (attributes & DOS_A_SUBDIR) ? 1 : 0;
}

const char* FileNamePart(const char* path) {
    // An 8.3 name holds 12 characters, a long one 255.
    static char name[256];
    name[0] = 0;
    if (!path || IsDirectoryPath(path))
        return name;
    const char* slash = std::strrchr(path, '\\');
    const char* start = slash && slash != path ? slash + 1 : path;
    std::snprintf(name, dos_getlongnames() ? sizeof name : 13, "%s", start);
    return name;
}

const char* DirectoryPart(const char* path) {
    static char directory[COPY_PATH_SIZE];
    directory[0] = 0;
    if (!path)
        return directory;
    if (IsDirectoryPath(path)) {
        std::snprintf(directory, sizeof directory, "%s", path);
        return directory;
    }
    const char* slash = std::strrchr(path, '\\');
    if (slash) {
        const int length = static_cast<int>(slash - path);
        std::snprintf(directory, sizeof directory, "%.*s", length, path);
    }
    return directory;
}

namespace {

void WithBackslash(char* text) {
    const std::size_t length = std::strlen(text);
    if ((length == 0 || text[length - 1] != '\\') && length + 1 < static_cast<std::size_t>(COPY_PATH_SIZE)) {
        text[length] = '\\';
        text[length + 1] = 0;
    }
}

void CurrentDirectoryOf(int drive, char* out) {
    if (!dos_getdcwd(drive, out, COPY_PATH_SIZE))
        out[0] = 0;
}

}  // namespace

void ResolveDestination(const char* spec, char* outDir, WORD* isDirectory) {
    const std::string text = spec ? spec : "";
    outDir[0] = 0;
    if (text.empty() || text == ".") {
        CurrentDirectoryOf(0, outDir);
        *isDirectory = 1;
    } else if (text == "\\") {
        unsigned drive = 0;
        dos_getdrive(&drive);
        std::snprintf(outDir, COPY_PATH_SIZE, "%c:\\", 'A' + static_cast<int>(drive) - 1);
        *isDirectory = 1;
    } else if (text == "..") {
        CurrentDirectoryOf(0, outDir);
        char* slash = std::strrchr(outDir, '\\');
        if (slash)
            slash[1] = 0;
        *isDirectory = 1;
    } else if (text.back() == ':') {
        const int letter = std::toupper(static_cast<unsigned char>(text[0]));
        if (letter >= 'A' && letter <= 'Z')
            CurrentDirectoryOf(letter - 'A' + 1, outDir);
        if (!outDir[0])
            std::snprintf(outDir, COPY_PATH_SIZE, "%s", text.c_str());
        *isDirectory = 1;
    } else {
        const std::string full = Resolved(text.c_str());
        *isDirectory = static_cast<WORD>(IsDirectoryPath(full.c_str()));
        std::snprintf(outDir, COPY_PATH_SIZE, "%s", *isDirectory ? full.c_str() : DirectoryPart(full.c_str()));
    }
    WithBackslash(outDir);
}

void SplitSourceSpec(const char* spec, char* outDir, WORD* hasWildcards) {
    const std::string text = spec ? spec : "";
    const std::string full = Resolved(text.c_str());
    outDir[0] = 0;
    if (text.find_first_of("*?") != std::string::npos) {
        *hasWildcards = 1;
        const std::size_t slash = full.rfind('\\');
        std::snprintf(outDir, COPY_PATH_SIZE, "%s", full.substr(0, slash == std::string::npos ? 0 : slash + 1).c_str());
    } else {
        std::snprintf(outDir, COPY_PATH_SIZE, "%s", DirectoryPart(full.c_str()));
        if (!outDir[0])
            CurrentDirectoryOf(0, outDir);
    }
    const std::size_t length = std::strlen(outDir);
    if (length == 0 || (outDir[length - 1] != '\\' && outDir[length - 1] != ':'))
        WithBackslash(outDir);
}

void CopyOrMoveSpec(HWND ownerWindow, const char* source, const char* destination, int mode,
                    void (*refreshList)(WORD withSummary)) {
    if (!source || RefusedWhileBusy(ownerWindow))
        return;
    const bool copy = mode == COPY_SPEC_COPY;
    WORD hasWildcards = 0;
    WORD isDirectory = 0;
    char sourceDir[COPY_PATH_SIZE];
    char destinationDir[COPY_PATH_SIZE];
    SplitSourceSpec(source, sourceDir, &hasWildcards);
    ResolveDestination(destination, destinationDir, &isDirectory);

    std::string sourceSpec = source;
    if (IsDirectoryPath(source)) {
        if (sourceSpec.empty() || sourceSpec.back() != '\\')
            sourceSpec += '\\';
        sourceSpec += "*.*";
        hasWildcards = 1;
    }

    if (hasWildcards) {
        // The names are taken before the first copy, so that what the copies
        // add to a directory (their own files on the way to their names
        // included) never joins the walk.
        std::vector<std::string> names;
        dos_find_t entry;
        if (dos_findfirst(sourceSpec.c_str(), DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_ARCH, &entry) != 0)
            return;
        do {
            names.push_back(ReachName(entry));
        } while (dos_findnext(&entry) == 0);
        if (!isDirectory) {
            MessageBox(ownerWindow, "This COPY does not support multiple files copied into one.", "COPY Error",
                       kBoxType);
            return;
        }
        for (const std::string& name : names) {
            const std::string to = Resolved((std::string(destinationDir) + name).c_str());
            const std::string from = Resolved((std::string(sourceDir) + name).c_str());
            if (copy) {
                ShowPassingStatus("COPYING: %s -> %s", from.c_str(), to.c_str());
                CopyOneFile(ownerWindow, from.c_str(), to.c_str());
            } else {
                ShowPassingStatus("MOVING: %s => %s", from.c_str(), to.c_str());
                MoveOneFile(ownerWindow, from.c_str(), to.c_str());
            }
        }
    } else {
        const std::string to = isDirectory ? Resolved((std::string(destinationDir) + FileNamePart(source)).c_str())
                                           : Resolved(destination);
        const std::string from = Resolved(source);
        if (copy) {
            ShowStatus("COPYING: %s -> %s", source, destinationDir);
            CopyOneFile(ownerWindow, from.c_str(), to.c_str());
        } else {
            ShowStatus("MOVING: %s => %s", source, destinationDir);
            MoveOneFile(ownerWindow, from.c_str(), to.c_str());
        }
    }
    ShowStatus("%s", "");
    if (refreshList && Resolved(destinationDir) != Resolved(Shell.CurrentDirectory.c_str()))
        refreshList(1);
    if (UserSettings.Beep)
        SignalTaskDone();
}

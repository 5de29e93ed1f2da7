// CopyInstallFile: one file of the installation, with its date and time, a
// size check, and messages pumped as it goes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "installer/pvinstal.h"
#include "resources/pvinstal/PVINSTAL.H"

namespace {

constexpr unsigned PumpInterval = 4096;

const char* const CantFindCaption = "Can't Find File";
const char* const BadDirectoryCaption = "Bad Directory?  Out of Room?";
const char* const BadDirectoryText =
    "Unable to write to destination directory.  Be sure there is sufficient room on your disk drive.  "
    "Palvern requires only about 250 KB free space.\n\n"
    "Also, if you changed the destination directory, be sure the one you specified actually exists.";
const char* const SizeCaption = "PVINSTAL - File Copy Failure";

std::string DirectoryOf(const std::string& path) {
    std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool Exists(const std::string& path) {
    unsigned attrib = 0;
    return dos_getfileattr(path.c_str(), &attrib) == 0;
}

// A name in the destination's directory that nothing holds yet.
std::string FreeSiblingName(const std::string& destination, const char* stem) {
    std::string directory = DirectoryOf(destination);
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d.TMP", stem, n);
        std::string candidate = directory + name;
        if (!Exists(candidate))
            return candidate;
    }
    return {};
}

// An existing destination that refuses to be opened for writing although it
// is not read-only and its directory takes new files is, on this system, a
// program that is running: an installed PALVERN.EXE in use. It is replaced by writing a
// sibling and putting that in its place when the copy is complete, as a
// running program keeps the file it started from.
struct Destination {
    int handle = -1;
    std::string written;  // the file the bytes go to
    bool viaSibling = false;
};

Destination OpenDestination(const std::string& destination) {
    Destination out;
    out.written = destination;
    out.handle = dos_open(destination.c_str(), DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY);
    if (out.handle >= 0)
        return out;
    // A read-only file or a directory of that name refuses for good reason.
    unsigned attrib = 0;
    if (dos_getfileattr(destination.c_str(), &attrib) != 0 || (attrib & (DOS_A_RDONLY | DOS_A_SUBDIR)) != 0)
        return out;
    std::string sibling = FreeSiblingName(destination, "PVNEW");
    if (sibling.empty())
        return out;
    out.handle = dos_open(sibling.c_str(), DOS_O_WRONLY | DOS_O_CREAT | DOS_O_EXCL | DOS_O_BINARY);
    if (out.handle >= 0) {
        out.written = sibling;
        out.viaSibling = true;
    }
    return out;
}

// Puts the finished sibling in the destination's place. The old file is
// moved aside first and only removed once the new one stands in its place,
// so a failure leaves the old file where it was.
bool PutInPlace(const std::string& sibling, const std::string& destination) {
    std::string aside = FreeSiblingName(destination, "PVOLD");
    if (aside.empty() || dos_rename(destination.c_str(), aside.c_str()) != 0)
        return false;
    if (dos_rename(sibling.c_str(), destination.c_str()) != 0) {
        dos_rename(aside.c_str(), destination.c_str());
        return false;
    }
    dos_unlink(aside.c_str());
    return true;
}

}  // namespace

void ReportUnwritableDestination() {
    SetCursor(Install.ArrowCursor);
    MessageBox(0, BadDirectoryText, BadDirectoryCaption, MB_OK | MB_ICONEXCLAMATION);
    Install.FailureCount += 1;
}

int CopyInstallFile(HWND dialog, const std::string& source, const std::string& destination) {
    Install.SourceName = source;
    Install.DestName = destination;

    PumpInstallMessages();
    std::string progress = "Copying " + source + "  to:  " + destination;
    SetDlgItemText(dialog, IDC_DESTDIR, progress.c_str());
    PumpInstallMessages();

    int in = dos_open(source.c_str(), DOS_O_RDONLY | DOS_O_BINARY);
    if (in < 0) {
        SetCursor(Install.ArrowCursor);
        std::string text = "Unable to locate file: " + source;
        MessageBox(0, text.c_str(), CantFindCaption, MB_OK | MB_ICONEXCLAMATION);
        Install.FailureCount += 1;
        return -1;
    }

    Destination out = OpenDestination(destination);
    if (out.handle < 0) {
        dos_close(in);
        ReportUnwritableDestination();
        return -1;
    }

    WORD date = 0;
    WORD time = 0;
    dos_getftime(in, &date, &time);

    // The messages are pumped before every 4096th byte: the first, the
    // 4097th and so on, which is before each block of that size.
    char block[PumpInterval];
    for (;;) {
        PumpInstallMessages();
        int got = dos_read(in, block, PumpInterval);
        if (got <= 0)
            break;
        if (dos_write(out.handle, block, static_cast<unsigned>(got)) != got) {
            // A full disk: what was written stays, and the size check says so.
            break;
        }
    }

    PumpInstallMessages();
    dos_close(out.handle);
    // The true lengths, so that files past 4 GiB are not taken as equal.
    std::int64_t sourceLength = dos_filelength64(in);
    std::int64_t destLength = -1;
    int check = dos_open(out.written.c_str(), DOS_O_RDONLY | DOS_O_BINARY);
    if (check >= 0) {
        dos_setftime(check, date, time);
        destLength = dos_filelength64(check);
        dos_close(check);
    }
    dos_close(in);

    if (destLength != sourceLength) {
        for (int i = 0; i < 3; ++i)
            MessageBeep(0);
        std::string text = "The destination file\n\n\t" + out.written
                           + "\n\nis not the same size as the original file\n\n\t" + source
                           + "\n\nprobably because there was insufficient room to copy it.  Please check the result "
                             "of this copy operation carefully.  You will probably want to delete that partial file.";
        MessageBox(0, text.c_str(), SizeCaption, MB_OK | MB_ICONEXCLAMATION);
        Install.FailureCount = 1;
    } else if (out.viaSibling && !PutInPlace(out.written, destination)) {
        dos_unlink(out.written.c_str());
        ReportUnwritableDestination();
    }
    return Install.FailureCount != 0 ? -1 : 0;
}

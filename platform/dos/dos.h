// The DOS file services, shaped the way a program calls DOS through its C
// run time.
//
// A program sees drives A to Z, each the target of a link in the prefix's
// dosdevices/ folder, each with its own current directory, and one current
// drive. Every name it sees is an 8.3 short name: a host name that is already
// a legal short name shows as it is, in upper case; every other host name
// shows as an alias that depends on that name alone, and every call below
// resolves aliases back to the host file. A name created through these calls
// is created in lower case on the host.
//
// Naming: every call is `dos_` and the C run time's name without its leading
// underscore (dos_findfirst, dos_getdrive, dos_open...), constants are
// `DOS_`. Drive numbers follow the C run time too: 1 is A, and 0, where a
// call accepts it, the current drive. GetDriveType is the KERNEL call and
// counts from 0 for A.
//
// Results: a call returns 0 (or a handle, a count) when it succeeds and -1
// when it fails; dos_lasterror() then gives the DOS error code of the
// failure. Calls that fill a buffer return the buffer, or null on failure.
// Nothing here throws. The services keep their state (current drive and
// directories, open handles, searches) for the whole process and are meant
// to be called from one thread.
//
// Paths hold at most 66 characters for a directory; a file's full path may
// add one backslash and a 12-character name. Longer paths fail with
// DOS_ERROR_PATH_NOT_FOUND. ".." never leaves a drive's root.
//
// Long-name mode (dos_setlongnames) is the later DOS long-file-name calls
// beside all this: see there.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---- Error codes (dos_lasterror) --------------------------------------------

constexpr int DOS_ERROR_NONE = 0;
constexpr int DOS_ERROR_INVALID_FUNCTION = 1;
constexpr int DOS_ERROR_FILE_NOT_FOUND = 2;
constexpr int DOS_ERROR_PATH_NOT_FOUND = 3;
constexpr int DOS_ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr int DOS_ERROR_ACCESS_DENIED = 5;
constexpr int DOS_ERROR_INVALID_HANDLE = 6;
constexpr int DOS_ERROR_INVALID_DATA = 13;
constexpr int DOS_ERROR_INVALID_DRIVE = 15;
constexpr int DOS_ERROR_CURRENT_DIRECTORY = 16;
constexpr int DOS_ERROR_NOT_SAME_DEVICE = 17;
constexpr int DOS_ERROR_NO_MORE_FILES = 18;
constexpr int DOS_ERROR_SHARING_VIOLATION = 32;
constexpr int DOS_ERROR_DISK_FULL = 39;
constexpr int DOS_ERROR_FILE_EXISTS = 80;
constexpr int DOS_ERROR_INVALID_PARAMETER = 87;

// The DOS error code of the last call that failed.
int dos_lasterror();

// ---- Long names ----------------------------------------------------------------

// Switches long-name mode on (non-zero) or off for the process; off, the
// default, is the 8.3 behaviour described above. In long-name mode:
// - a name in a path is first the exact host name of an entry, bytes and
//   case as they are, so names that differ only in case each reach their
//   own entry; a name that is no host name is looked up as a short name,
//   written as listings show it (upper case), so 8.3 paths still work. No
//   case-blind match is made.
// - names keep their case, trailing periods and blanks; "\" and "/"
//   separate them (a host name holding a backslash is reached by its short
//   name), "." and ".." step as in 8.3 mode; a name holds up to 255 bytes
//   and any byte but those, a path up to DOS_MAX_PATH - 1 (259) bytes,
//   for a directory and a file alike.
// - a new entry gets the name as it is given (not in lower case); it may
//   not hold * or ?, nor be "." or "..".
// - dos_getcwd, dos_getdcwd and dos_fullpath give the path with host names
//   (short names only for names that hold a backslash).
// - search patterns match host names: "*" and "*.*" every entry, others
//   with * any run of characters and ? exactly one, ASCII letters without
//   regard to case; a pattern without wildcards finds the entry that the
//   name reaches, and only it. The entry's `name` stays its 8.3 name.
// - dos_renameas and dos_renametemp take a host name they are given as the
//   new entry's name exactly.
// The current directories are rewritten for the new mode when it changes;
// while the program has moved neither drive nor directory, a start whose
// 8.3 path was too long (so that it began at the first drive's root) is
// taken again by the rules of the new mode.
void dos_setlongnames(int on);
// 1 in long-name mode, else 0.
int dos_getlongnames();

// The longest path of long-name mode with its NUL.
constexpr int DOS_MAX_PATH = 260;

// ---- Attributes --------------------------------------------------------------

constexpr unsigned DOS_A_NORMAL = 0x00;
constexpr unsigned DOS_A_RDONLY = 0x01;
constexpr unsigned DOS_A_HIDDEN = 0x02;
constexpr unsigned DOS_A_SYSTEM = 0x04;
constexpr unsigned DOS_A_VOLID = 0x08;
constexpr unsigned DOS_A_SUBDIR = 0x10;
constexpr unsigned DOS_A_ARCH = 0x20;

// The attributes of a file or directory. Read-only is the absence of the
// owner-write bit (for a directory it is only stored); hidden, system and
// archive are stored with the file.
int dos_getfileattr(const char* path, unsigned* attrib);
// Sets read-only, hidden, system and archive; the directory and volume bits
// of `attrib` are ignored. Setting read-only clears every write bit of the
// host file, clearing it gives the owner write permission back.
int dos_setfileattr(const char* path, unsigned attrib);

// ---- Find first / find next --------------------------------------------------

// One directory entry as the search returns it.
struct dos_find_t {
    BYTE attrib = 0;           // DOS_A_* bits
    WORD wr_time = 0;          // packed: hours << 11 | minutes << 5 | seconds / 2
    WORD wr_date = 0;          // packed: (year - 1980) << 9 | month << 5 | day
    DWORD size = 0;            // 0xFFFFFFFF for a file of 4 GiB or more
    char name[13] = {};        // the 8.3 name, or the volume label
    std::uint64_t size64 = 0;  // the true size
    BYTE is_link = 0;          // non-zero when the host entry is a symbolic link:
                               // a tree walk must not descend into it
    std::uint32_t search = 0;  // the search this entry belongs to (internal)
    char host_name[256] = {};  // the host name behind `name` ("." and ".."
                               // for those, the label for the label)
};

// Starts a search for `pattern` (a path whose last part may hold * and ?;
// "*.*" matches every name). Normal files, read-only and archived ones are
// always returned; hidden, system and directory entries only when their bit
// is in `attrib`; the volume label only when DOS_A_VOLID is, and a label
// search (exactly DOS_A_VOLID) returns nothing else. A directory that is not
// a root lists "." and ".." first; a root with a label lists the label first.
// Returns 0 with the first entry, or -1 (DOS_ERROR_NO_MORE_FILES when
// nothing matches, DOS_ERROR_PATH_NOT_FOUND, DOS_ERROR_ACCESS_DENIED for a
// directory that cannot be read).
int dos_findfirst(const char* pattern, unsigned attrib, dos_find_t* entry);
// The next entry of the search, or -1 with DOS_ERROR_NO_MORE_FILES. A search
// that has run to its end is closed.
int dos_findnext(dos_find_t* entry);
// Ends a search before its end. Searches left open are ended when many more
// have been started.
void dos_findclose(dos_find_t* entry);

// The host name behind the last name of `path` (a DOS path, aliases
// included), for a program that sorts or shows entries by the names they
// have on the host. 0, or -1: DOS_ERROR_FILE_NOT_FOUND when no entry has
// that name, DOS_ERROR_PATH_NOT_FOUND for a path that leads nowhere,
// DOS_ERROR_INVALID_PARAMETER when the name does not fit in `size`.
int dos_hostname(const char* path, char* buffer, int size);

// The DOS path of a host path (absolute, or relative to the host working
// directory), for a program that lets the user name a host file: the drive
// whose root holds it most closely, every name as its short name (in
// long-name mode its host name, as dos_getcwd writes names, within
// DOS_MAX_PATH - 1 bytes). 0, or -1:
// DOS_ERROR_FILE_NOT_FOUND when there is no such host file,
// DOS_ERROR_PATH_NOT_FOUND when no drive holds it or its DOS path would be
// too long, DOS_ERROR_INVALID_PARAMETER when the path does not fit in `size`.
int dos_dospath(const char* hostPath, char* buffer, int size);

// ---- Drives and directories ----------------------------------------------------

// The current drive (1 is A).
void dos_getdrive(unsigned* drive);
// Makes `drive` (1 is A) the current drive when it exists; `count` receives
// the number of drive letters (26).
void dos_setdrive(unsigned drive, unsigned* count);
// Makes `drive` (1 is A) the current drive; 0 or -1.
int dos_chdrive(int drive);

// The current directory of the current drive, as a full path ("C:\DIR").
char* dos_getcwd(char* buffer, int size);
// The current directory of `drive` (0 the current drive, 1 is A).
char* dos_getdcwd(int drive, char* buffer, int size);
// Makes `path` the current directory of its drive (the drive it names, else
// the current drive). The current drive does not change.
int dos_chdir(const char* path);
int dos_mkdir(const char* path);
// Removes an empty directory. The current directory of a drive cannot be
// removed (DOS_ERROR_CURRENT_DIRECTORY). A link to a directory is removed as
// a link: what it points to stays.
int dos_rmdir(const char* path);

// The full path of `path` ("C:\DIR\FILE.TXT"), resolved against the current
// drive and its directory, "." and ".." steps done, in upper case.
char* dos_fullpath(char* buffer, const char* path, int size);

// ---- Files ------------------------------------------------------------------------

constexpr int DOS_O_RDONLY = 0x0000;
constexpr int DOS_O_WRONLY = 0x0001;
constexpr int DOS_O_RDWR = 0x0002;
constexpr int DOS_O_APPEND = 0x0008;
constexpr int DOS_O_CREAT = 0x0100;
constexpr int DOS_O_TRUNC = 0x0200;
constexpr int DOS_O_EXCL = 0x0400;
// The layer's own: refuses a name that is a symbolic link on the host
// (DOS_ERROR_ACCESS_DENIED), so that what is opened is the entry the
// directory lists and never a file a link leads to. The open and the check
// are one host call, so a link put in the entry's place after a listing
// cannot slip through.
constexpr int DOS_O_NOFOLLOW = 0x0800;
// The layer's own: a file the open creates can be read and written by its
// owner alone, whatever its name, until dos_copymode gives it other
// permissions; a file that already exists keeps its own.
constexpr int DOS_O_PRIVATE = 0x1000;
constexpr int DOS_O_TEXT = 0x4000;  // the default when neither is given
constexpr int DOS_O_BINARY = 0x8000;

// Share modes: what other opens of the same file, by this or another task of
// the layer, may do while this one is open.
constexpr int DOS_SH_COMPAT = 0x00;  // as deny-none
constexpr int DOS_SH_DENYRW = 0x10;
constexpr int DOS_SH_DENYWR = 0x20;
constexpr int DOS_SH_DENYRD = 0x30;
constexpr int DOS_SH_DENYNO = 0x40;

// Opens (or with DOS_O_CREAT creates) a file and returns its handle, or -1.
// A file it creates gets read and write permission for everyone, and
// execute permission as well for a program (.EXE, .COM, .BAT), as far as
// the umask allows. Only regular files are opened: a directory, a named
// pipe, a socket or a device is refused with DOS_ERROR_ACCESS_DENIED, and
// the open never waits for one (a pipe that nobody writes would hold the
// program forever). Text mode turns CR LF into LF and stops at Ctrl-Z when
// reading, and turns LF into CR LF when writing; binary mode changes
// nothing. An open that the share mode of another open refuses fails with
// DOS_ERROR_SHARING_VIOLATION.
int dos_sopen(const char* path, int oflag, int shflag);
int dos_open(const char* path, int oflag);
// Creates or truncates a file for writing, in binary mode, with the
// attributes `attrib` (DOS_A_RDONLY, DOS_A_HIDDEN, DOS_A_SYSTEM; the file
// gets DOS_A_ARCH as well).
int dos_creat(const char* path, unsigned attrib);
// Puts an open handle in text (DOS_O_TEXT) or binary (DOS_O_BINARY) mode
// from its next read or write on; returns the mode it had, or -1.
int dos_setmode(int handle, int mode);
// The number of bytes read (in text mode after conversion), 0 at the end.
int dos_read(int handle, void* buffer, unsigned count);
// Moves the position of `handle` from inside a hole of its file (a range
// the file system keeps no data for, which reads as NULs) on to where the
// file's next data starts, or to its end. The number of bytes passed over:
// 0 where the position is at data, at the end or past a Ctrl-Z in text
// mode, and on a host that cannot tell holes from data; or -1.
std::int64_t dos_skiphole(int handle);
// The number of bytes of `buffer` written. A file written through a handle
// gets the archive bit.
int dos_write(int handle, const void* buffer, unsigned count);

// Copies up to `count` bytes from the position of `from` to the position of
// `to` (both binary handles), inside the kernel where it can, and moves both
// positions on. Where `to` holds nothing yet from its position on (a new
// file, written from its start), a hole of `from` stays a hole: it is passed
// over rather than written as zeros, and a copy that ends in one still gives
// `to` its full length. The number of bytes of `from` passed over, holes
// included; 0 at the end of `from`; or -1: DOS_ERROR_INVALID_FUNCTION when
// these two files cannot be copied that way (the caller then reads and
// writes through its own buffer, nothing having been copied),
// DOS_ERROR_DISK_FULL when the disk is full. A failure after some bytes were
// copied ends the call with those; the next call reports it.
int dos_copydata(int from, int to, unsigned count);

constexpr int DOS_SEEK_SET = 0;
constexpr int DOS_SEEK_CUR = 1;
constexpr int DOS_SEEK_END = 2;

// The new position, or -1 (also for a position past 2 GiB - 1).
LONG dos_lseek(int handle, LONG offset, int origin);
// The length of the file, 0xFFFFFFFF for 4 GiB or more and on failure.
DWORD dos_filelength(int handle);
// The true length, or -1.
std::int64_t dos_filelength64(int handle);
// Sets the length of the file: bytes past `size` are dropped, and a file
// made longer reads as zeros there. The file position stays where it was.
int dos_chsize(int handle, LONG size);
int dos_chsize64(int handle, std::int64_t size);
// Writes what was written through the handle to the disk before it returns,
// so that a delete that follows cannot drop it unwritten.
int dos_commit(int handle);
// Closes the handle; a date and time set on it take effect now.
int dos_close(int handle);

// The packed date and time of the open file.
int dos_getftime(int handle, WORD* date, WORD* time);
// Sets the date and time the file will have once the handle is closed, so
// that writes made before the close do not overwrite them.
int dos_setftime(int handle, WORD date, WORD time);

// Renames or moves a file or directory within one drive; the new name must
// not exist (DOS_ERROR_ACCESS_DENIED). An entry that takes the new name
// while the call runs is never replaced either.
int dos_rename(const char* oldPath, const char* newPath);

// dos_renameas: an existing file of the new name is replaced, in one step,
// so that the name always holds either the old file or the new one. The
// replacing file keeps its own permissions: a caller that wants it no more
// open than the one it replaces sets them on its handle first (the limit
// of dos_copymode). A directory or a read-only file is never replaced
// (DOS_ERROR_ACCESS_DENIED).
constexpr unsigned DOS_RENAME_REPLACE = 0x01;

// dos_rename with a host name for the new entry: when the new name is not
// yet in its directory and is a name `hostName` (may be null) shows as, its
// own or one of its aliases, the host entry is called `hostName` rather than
// the new name in lower case. That is how a file keeps its host name when it
// moves or is copied into another directory under the name it shows, also
// one it shows by an alias only because of a name beside it; where an entry
// of that host name is there already the call fails (access denied), so
// that an alias never becomes a name on the host.
int dos_renameas(const char* oldPath, const char* newPath, const char* hostName, unsigned flags);

// Creates a new file with a name of its own in the directory `path` (with or
// without its trailing backslash), opened for reading and writing in binary
// mode and denying writes to others. Only the owner may open it: it is made
// new, never through a link, with no access for anyone else. `attrib` is
// DOS_A_NORMAL or DOS_A_ARCH (others: DOS_ERROR_INVALID_PARAMETER). Returns
// the handle and puts the full path of the file in `path`, which must hold
// DOS_MAX_FILE_PATH + 1 characters (DOS_MAX_PATH in long-name mode, where a
// path may be that long); or -1.
//
// The file is then used through its handle alone, read back after a
// dos_lseek to its start, and taken away or put in place with
// dos_unlinktemp or dos_renametemp before the handle is closed: its name
// is never looked up again, since another entry may have taken it by then.
// A handle closed without either leaves the file under its name.
int dos_creattemp(char* path, unsigned attrib);

// Removes the entry of the file the handle of dos_creattemp made, in the
// directory it was made in, while that entry still is the handle's file;
// the handle stays open. DOS_ERROR_FILE_NOT_FOUND when the entry is gone or
// is another file now (which is left alone), DOS_ERROR_INVALID_HANDLE for a
// handle of any other open.
int dos_unlinktemp(int handle);

// dos_renameas for the file the handle of dos_creattemp made: its entry
// takes `newPath` (same flags, same host name rule), while that entry still
// is the handle's file. The file keeps the permissions it has (a
// temporary file's are its owner's alone until dos_copymode gives it
// others). The handle stays open and its file is no
// longer temporary. Fails as dos_unlinktemp does when the entry is not the
// handle's file, and as dos_renameas does otherwise.
int dos_renametemp(int handle, const char* newPath, const char* hostName, unsigned flags);

// dos_copymode: `toHandle`'s file gets the read, write and execute
// permissions of `fromHandle`'s, never its set-user-id, set-group-id or
// sticky bit...
constexpr unsigned DOS_MODE_EXACT = 0x00;  // ...as they are: a file that moves
constexpr unsigned DOS_MODE_UMASK = 0x01;  // ...less the umask: a copy, as a new file would have

// Sets the permissions of the file open as `toHandle` from those of the
// file open as `fromHandle`, as `flags` says, less any that the file open
// as `limitHandle` lacks (-1 for none): a copy that is to replace a file
// is then never more open than either. All in one change, and through the
// open files themselves: whatever their names lead to by now, they are the
// files read and changed. 0, or -1 (DOS_ERROR_INVALID_HANDLE, or
// DOS_ERROR_ACCESS_DENIED where the file system refuses).
int dos_copymode(int fromHandle, int toHandle, int limitHandle, unsigned flags);

// A batch of calls over the files of a few directories, such as a command
// over tagged files. While one is open, each drive's table entry and link
// are looked at once, by the batch's first call that opens the drive's
// root, and a walk to a directory outside the drive's current one is held
// like the current directory: the next call into it checks the identity of
// each directory on its way (a directory swapped for a link or another
// directory is refused as ever) instead of opening them again. A drive
// link pointed elsewhere during the batch is seen after it. Batches nest;
// the outermost end lets go of what they held.
void dos_beginbatch();
void dos_endbatch();

// A batch for the life of the object.
class DosBatch {
public:
    DosBatch() { dos_beginbatch(); }
    ~DosBatch() { dos_endbatch(); }
    DosBatch(const DosBatch&) = delete;
    DosBatch& operator=(const DosBatch&) = delete;
};

// The lookups of one step of a batch that asks nothing of the user between
// them, such as a copy's look at its destination: each way down from a
// drive's root is checked by the step's first call that goes down it, and
// its later calls go through the directories that call checked. A way
// changed during the step is refused by the next call after it. Steps
// nest like batches.
void dos_beginstep();
void dos_endstep();

// A step for the life of the object.
class DosStep {
public:
    DosStep() { dos_beginstep(); }
    ~DosStep() { dos_endstep(); }
    DosStep(const DosStep&) = delete;
    DosStep& operator=(const DosStep&) = delete;
};

// 1 when both paths reach one existing file on the host: the same name, two
// aliases of it, two drive letters that lead to one directory, a symbolic
// link and its target, or two hard links. 0 otherwise, also when either
// path names nothing.
int dos_samefile(const char* firstPath, const char* secondPath);

// The longest full path of a file: a 66-character directory, a backslash and
// a 12-character name.
constexpr int DOS_MAX_FILE_PATH = 79;
// Deletes a file (not a directory, not a read-only file). A link is deleted
// as a link, whatever it points to.
int dos_unlink(const char* path);

// ---- Directory handles: walks of a tree -------------------------------------------

// A walk over a directory tree (deleting it, measuring it) holds one open
// directory per level and works on its entries through it, never through
// a path: it never follows a symbolic link, neither into a directory nor
// to a file, and an entry that is swapped for a link while the walk runs is
// refused rather than followed. The current drive and directories do not
// change, and the depth of a tree is not bound by the length of a DOS path.
// Each open directory lists its entries as they were when it was opened.
// However deep a walk goes, the handles hold no more than a few host
// descriptors: the levels furthest up give theirs up and take them back
// through ".." of the level below. A level whose ".." is no longer the
// directory it opened (the tree was moved while the walk was below it)
// refuses every call but dos_closedir from then on (DOS_ERROR_ACCESS_DENIED),
// as do the levels above it that had given their descriptors up.

// dos_opendir: a link named by `path` is refused (DOS_ERROR_ACCESS_DENIED)
// instead of being opened as the directory it points to.
constexpr unsigned DOS_DIR_NOFOLLOW = 0x01;
// dos_readdir reports sizes and the read-only bit (one host stat per
// entry); without it only the directory and link kinds are known.
constexpr unsigned DOS_DIR_STAT = 0x02;
// dos_opendirat refuses (DOS_ERROR_ACCESS_DENIED) a subdirectory that lies
// on another file system than `dir`, a mount point, so that a walk keeps to
// the file system it started on.
constexpr unsigned DOS_DIR_SAMEDEVICE = 0x04;

// Opens the directory `path` (a DOS path) and returns its handle, or -1:
// DOS_ERROR_PATH_NOT_FOUND, DOS_ERROR_ACCESS_DENIED for one that cannot be
// read, DOS_ERROR_TOO_MANY_OPEN_FILES.
int dos_opendir(const char* path, unsigned flags);
// Opens the subdirectory `name` (an 8.3 name of `dir`'s listing, in
// long-name mode its host name first, as for paths); a link is
// always refused (DOS_ERROR_ACCESS_DENIED). The flags as for dos_opendir.
int dos_opendirat(int dir, const char* name, unsigned flags);
// The next entry of the open directory ("." and ".." are not listed): its
// 8.3 name and host name, DOS_A_SUBDIR for a directory that is no link,
// is_link for a link, and with DOS_DIR_STAT the sizes and DOS_A_RDONLY.
// Hidden, system and archive are not read. 0, or -1 with
// DOS_ERROR_NO_MORE_FILES at the end.
int dos_readdir(int dir, dos_find_t* entry);
// The entry `name` of `dir` as dos_findfirst reports it: every attribute,
// the date, time and sizes (a link's target's; a link that leads nowhere is
// an empty file with the link's own date), is_link for a link. 0, or -1.
int dos_statat(int dir, const char* name, dos_find_t* entry);
// dos_unlinkat deletes a read-only file too, in one host call: what
// clearing the attribute and deleting the file again comes to, without
// looking at the file first.
constexpr unsigned DOS_UNLINK_READONLY = 0x01;
// Deletes the file `name` of `dir` as dos_unlink does: a read-only file
// (unless `flags` holds DOS_UNLINK_READONLY) and a directory are refused
// (DOS_ERROR_ACCESS_DENIED), a link is deleted as a link.
int dos_unlinkat(int dir, const char* name, unsigned flags);
// Removes the empty subdirectory `name` of `dir` (DOS_ERROR_ACCESS_DENIED
// when it is not empty); a link is refused.
int dos_rmdirat(int dir, const char* name);
// Sets or clears the read-only bit of the file `name` of `dir`, leaving
// its other attributes alone; a link is refused.
int dos_setreadonlyat(int dir, const char* name, int readOnly);
int dos_closedir(int dir);

// ---- The system date and time ---------------------------------------------------

struct dos_date_t {
    BYTE day = 0;        // 1-31
    BYTE month = 0;      // 1-12
    WORD year = 0;       // 1980-2099
    BYTE dayofweek = 0;  // 0 is Sunday
};

struct dos_time_t {
    BYTE hour = 0;
    BYTE minute = 0;
    BYTE second = 0;
    BYTE hsecond = 0;  // hundredths
};

// The local date and time of the host clock.
void dos_getdate(dos_date_t* date);
void dos_gettime(dos_time_t* time);

// Whether the date and time calls may set the host clock. The clock belongs
// to the machine, so the layer sets it only when SYSTEM.INI [Session]
// SetClock=1 asks for that and the process holds the privilege to do it.
constexpr int DOS_CLOCK_SETTABLE = 0;
constexpr int DOS_CLOCK_NOT_ENABLED = 1;    // SetClock is not 1
constexpr int DOS_CLOCK_NOT_PERMITTED = 2;  // the process may not set the clock
int dos_clockaccess();

// Set the date (keeping the time of day) or the time of day (keeping the
// date) of the host clock. The values are checked first
// (DOS_ERROR_INVALID_DATA for a date or time that does not exist); a clock
// that dos_clockaccess says may not be set, or that refuses, gives -1 with
// DOS_ERROR_ACCESS_DENIED and stays as it was.
int dos_setdate(const dos_date_t* date);
int dos_settime(const dos_time_t* time);

// ---- Disks ------------------------------------------------------------------------

// Free space in the units DOS reports: 512-byte sectors and the smallest
// cluster that keeps the cluster counts within 16 bits; the true figures in
// bytes beside them.
struct dos_diskfree_t {
    unsigned total_clusters = 0;
    unsigned avail_clusters = 0;
    unsigned sectors_per_cluster = 0;
    unsigned bytes_per_sector = 0;
    std::uint64_t total_bytes = 0;
    std::uint64_t avail_bytes = 0;
};

// `drive` 0 the current drive, 1 is A.
int dos_getdiskfree(unsigned drive, dos_diskfree_t* info);

// The volume label of `drive` (0 the current drive, 1 is A): the first line
// of the file .windows-label at the drive's root, else the file system's
// label where it can be read without privileges, else none (-1 with
// DOS_ERROR_FILE_NOT_FOUND).
int dos_getvolumelabel(int drive, char* buffer, int size);

constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;

// The type of drive `drive` (0 is A): DRIVE_REMOVABLE, DRIVE_FIXED or
// DRIVE_REMOTE; 0 when the letter has no drive, 1 when the drive's target
// is missing. CD and DVD drives are DRIVE_REMOTE, since Windows 3.x has no
// type for them.
UINT GetDriveType(int drive);

// The letters that may have a drive, bit 0 for A: those whose link is there,
// wherever it points. A letter left out has no drive (GetDriveType 0), so a
// look at every letter need ask only about these.
DWORD GetLogicalDrives();

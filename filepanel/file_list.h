// The file list: rebuilding it from the file system, and moving to another
// directory or drive.
//
// The list box FileListBox of the main window holds the lines; they are the
// only record of what is listed. Nothing edits the list entry by entry:
// RefreshFileList throws every line (and so every tag) away and builds the
// list again for the current directory of the current drive, with the drive
// lines at its end. DriveLineCount tells where the entry lines stop.
//
// Rebuilding also records the directory's signature. DirectorySignature
// gives it for the current directory without reading the directory again
// when a directory watch of the layer says that nothing there has changed,
// or that entries only changed in place: it then looks at those entries
// alone and corrects the signature by what they add now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filepanel/list_line.h"
#include "platform/types.h"

struct dos_find_t;

// The line of an entry as the find services return it (the where-is search
// formats its matches with this).
std::string FormatListLine(const dos_find_t& found);
ListEntry ToListEntry(const dos_find_t& found);

// The text of line `index` of a list box; empty when it has no such line.
std::string ListBoxLine(HWND list, int index);

// The columns of a line that name its entry: its mark and its 12-character
// name field. A rebuild finds an entry's new line by them.
std::string ListLineKey(const std::string& line);

// In long-name mode, the exact host name of the entry on line `index` of the
// file list, as the list kept it when it made the line: commands build
// their paths from it (the DOS services resolve an exact host name), never
// from the shown text, which may be cut. None in 8.3 mode, where the line's
// own text names the entry, and for a volume or drive line.
std::optional<std::string> KeptNameOfLine(int index);

// The name by which the DOS services reach a found entry in the name mode
// they are in: its host name with long names (its short name when the host
// name holds a backslash, which a path would split), else its short name.
std::string ReachName(const dos_find_t& found);

// The entry line that keeps `name` in long-name mode; -1 when none does.
int FindEntryLine(const std::string& name);

// The name an entry line stands for: the kept name in long-name mode, the
// name the line shows otherwise (ListLineName).
std::string EntryNameOfLine(int index, std::string_view line);

// The width of the name column for the file list as it is now laid out.
std::size_t ListNameColumnWidth();
// The width of the name column the list was last built with: 0 for 8.3
// lines.
std::size_t BuiltNameColumnWidth();
// Whether RefreshFileList has built the list at all.
bool FileListBuilt();

// The number of drive lines at the end of the list; set by every rebuild.
extern WORD DriveLineCount;

// The number of entry lines of the file list: every line before the drive
// lines (0 without a list).
int EntryLineCount();

// Rebuilds the whole list; with withSummary set, the status line shows the
// counts afterwards.
void RefreshFileList(WORD withSummary);

// Inserts one entry line at its sorted place among the entry lines (equal
// lines stay before it); in long-name mode hostName is kept as its name.
void InsertSortedLine(const char* text, std::string_view hostName = {});

// The host name behind an entry line of the current directory; empty for a
// volume or drive line, or an entry that is gone.
std::string HostNameOfLine(std::string_view line);

// The same for line `index` of the file list, whose text is `line`: in 8.3
// mode the host name the listing kept beside the line, else resolved as
// HostNameOfLine does.
std::string HostNameOfListLine(int index, std::string_view line);

// Called when the caret of the file list has come to a line (the list's
// selection change, sent once a key or click has been handled): a line shown
// by an alias puts its host name in the status line ("  qu~obl7e.txt:
// Quarterly Report 2026.txt"), without a log entry, until a status text
// replaces it; moving on to a line that shows its own name clears that note
// again (and nothing else the status line shows).
void ShowCaretHostName();

// The signature of the current directory, as RefreshFileList computes it
// while listing.
std::uint32_t DirectorySignature();

// Makes target the current drive and directory, stores its full path in
// currentDirectory, and rebuilds the list. Returns 0, or -1 when the target
// could not be resolved or entered (the error was shown).
int ChangeDirectory(std::string& currentDirectory, const char* target, HWND ownerWindow);

// The current drive and directory as the DOS services report them; the
// shell's own record of it when they cannot say.
std::string ReadCurrentDirectory();

// What one entry added to a directory's signature: a key of its short name
// and its term.
struct EntryTerm {
    // The 64-bit key in two halves, so that a term takes 12 bytes: the
    // terms of a listing stay with it, and a directory may hold a million.
    std::uint32_t keyLow = 0;
    std::uint32_t keyHigh = 0;
    std::uint32_t term = 0;

    std::uint64_t name() const { return (static_cast<std::uint64_t>(keyHigh) << 32) | keyLow; }
};
static_assert(sizeof(EntryTerm) == 12);

// Puts terms in the order of their keys, as the signature's look-ups need.
void SortTermsByKey(std::vector<EntryTerm>& terms);

// What one reading of the current directory found.
struct DirectoryListing {
    bool Readable = true;  // false: the search failed (dos_lasterror tells why)
    std::uint32_t Signature = 0;
    int Subdirectories = 0;
    int Files = 0;                      // the volume label is not counted
    std::uint64_t TotalBytes = 0;       // true sizes of the files
    std::vector<EntryTerm> EntryTerms;  // in the order found
    bool HasVolumeLabel = false;
};

// Reads the current directory ("*.*" with every attribute, the dot entries
// skipped) into its entry lines in list order for sortMethod: the volume
// line, the directories, the files. An empty directory is no failure.
DirectoryListing BuildEntryLines(std::vector<std::string>& lines, int sortMethod);

// How many times the current directory has been read in full, by a rebuild
// or by DirectorySignature; a signature taken from an unchanged directory
// adds nothing.
std::uint64_t DirectoryReadCount();

// The drive lines, A to Z, without the letters of ignoreDrives.
std::vector<std::string> BuildDriveLines(const std::string& ignoreDrives);

// The lines of the file list.
//
// The file list keeps no other record of what it shows: every line is a text
// in one of four kinds, told apart by fixed characters, and whoever acts on
// an entry reads its name and attributes back out of the text.
//
//   volume     "  <Volume> LABEL        "          position 1 blank, 3 "V"
//   directory  " NAME.EXT        <Dir>  mm/dd/yy  hh:mm.ssa  RHSDA"
//   file       "\xA0name.ext     12345  mm/dd/yy  hh:mm.ssa  RHSDA"
//   drive      "\xAD[-A-] Floppy" or "\xAD[=C=] Fixed    12.34"
//   (in the UTF-8 code page " name.ext ..." and "-[=C=] ...")
//
// Directory and file lines are 50 characters long with the date from
// position 24, the time from 34 and the attribute letters at 45-49.
//
// In long-name mode the name column shows the entry's host name and is as
// wide as the list gives it room (12 cells in the default layout, so the
// lines keep the widths above there); the columns after it are the same, so
// they are found from the end of a line longer than 50. A long-name line is
// only shown: the list keeps each line's host name beside it (file_list.h),
// and commands take the name from there, never from the cut text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

// The kind markers: the no-break space and the soft hyphen of the ANSI set,
// which show as a blank and a hyphen. In UTF-8, where a lone byte of those
// values is no character, they are the blank and the hyphen themselves: a
// file line is then told from a directory line by its attribute letters
// alone, as the two always can be.
char FileLineMark();
char DriveLineMark();
constexpr std::size_t ENTRY_LINE_LENGTH = 50;
constexpr std::size_t SHORT_NAME_COLUMN = 12;  // the name column of the 8.3 lines
// The columns of an entry line after its name column.
constexpr std::size_t ENTRY_TAIL_LENGTH = ENTRY_LINE_LENGTH - 1 - SHORT_NAME_COLUMN;

// DOS attribute bits.
constexpr BYTE ATTR_READONLY = 0x01;
constexpr BYTE ATTR_HIDDEN = 0x02;
constexpr BYTE ATTR_SYSTEM = 0x04;
constexpr BYTE ATTR_VOLUME = 0x08;
constexpr BYTE ATTR_DIRECTORY = 0x10;
constexpr BYTE ATTR_ARCHIVE = 0x20;

// One directory entry as the find services report it. TrueSize is the size
// without the 32-bit ceiling; the line shows it, while the signature sums
// the 32-bit Size the find call gives.
struct ListEntry {
    BYTE Attribute = 0;
    WORD Time = 0;  // packed: hour << 11 | minute << 5 | seconds / 2
    WORD Date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
    DWORD Size = 0;
    std::uint64_t TrueSize = 0;
    std::string Name;  // the short name, as the file system reports it
};

bool IsVolumeLine(std::string_view line);
bool IsDirectoryLine(std::string_view line);
bool IsDriveLine(std::string_view line);

// The line of one directory entry: a volume, directory or file line.
std::string FormatListLine(const ListEntry& entry);
// The same line appended to `out`, for a listing that keeps its lines in
// one block.
void AppendListLine(std::string& out, const ListEntry& entry);

// How many cells `text` takes on the screen. Every width decision of the
// list's long names goes through it and CutInTheMiddle; for now a byte is a
// cell.
std::size_t DisplayWidth(std::string_view text);

// `text` cut to at most `cells` cells: a longer text keeps its start and its
// end with the ellipsis between them, so that a name's extension still
// shows. The ellipsis is the code page's (0x85 of Windows-1252).
std::string CutInTheMiddle(std::string_view text, std::size_t cells);

// The line of one directory entry in long-name mode: the host name cut to
// nameWidth cells (at least 12) and padded to them, files in the case they
// have; the volume line as FormatListLine gives it.
std::string FormatLongListLine(const ListEntry& entry, std::string_view hostName, std::size_t nameWidth);
void AppendLongListLine(std::string& out, const ListEntry& entry, std::string_view hostName, std::size_t nameWidth);

// An entry line with its name column replaced by hostName, padded to
// nameWidth cells: a listing that leaves the screen shows the names whole.
std::string WithWholeName(std::string_view line, std::string_view hostName, std::size_t nameWidth);

// The name column's width for a list whose client area is clientCells
// wide: 12 at the default layout's width, each cell more widening it.
std::size_t NameColumnWidth(int clientCells);

// The width of the list box client area in the default layout, in cells.
constexpr int DEFAULT_LIST_CLIENT_CELLS = 52;

// The size column of a file line, 8 characters: bytes below 100,000,000,
// else whole kilobytes with "K", else megabytes with "M".
std::string FormatSizeColumn(std::uint64_t size);

// The size a size column stands for, scaled by its letter (whole K or M, so
// the figure is a lower bound there).
std::uint64_t ReadSizeColumn(std::string_view column);

// -1 when a belongs before b, +1 when after, 0 when they tie, for the given
// SortMethod: 1 by name, 2 by extension, 3 newest first; any other value
// sorts by name.
int CompareListLines(std::string_view a, std::string_view b, int sortMethod);

// The same for two entry lines with the host names behind them (empty when
// unknown: the line's own name stands in). Name order compares the host
// names without regard to case, so that entries shown by aliases still sort
// by what they are called; lines whose host names tie, and every other
// order, go as CompareListLines says.
int CompareListEntries(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                       int sortMethod);

// The order of long-name mode: the volume line, the directories, the files,
// each by the host names (without regard to case, ties by their bytes); the
// extension order takes the text after a host name's last period, the date
// order reads the line's date columns.
int CompareLongListEntries(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                           int sortMethod);

// The kind of a line as the orders above rank it: 0 for the volume line, 1
// for a directory, 2 for a file.
int LineKind(std::string_view line);

// CompareListEntries and CompareLongListEntries for two lines of one kind,
// for a sort that has ranked the kinds already (by LineKind, once a line).
int CompareListEntriesOfKind(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                             int sortMethod);
int CompareLongListEntriesOfKind(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                                 int sortMethod);

// The extension of a host name: the text after its last period, empty when
// it has none.
std::string_view LongNameExtension(std::string_view hostName);

// The name an entry line shows, with its period ("readme", "abc.txt"); empty
// for a volume or drive line.
std::string ListLineName(std::string_view line);

// What the status line says of an entry line shown by an alias: "  NAME:
// HOST", the host name in the characters the screen has (UTF-8 decoded,
// what it cannot show as "?"). Empty when the line shows the host name
// itself (at most in another case).
std::string HostNameNote(std::string_view line, std::string_view hostName);

struct ListLineFields {
    std::string Name;       // as the line shows it: lower case for files
    std::string Extension;  // without the period; empty when none
    WORD ReadOnly = 0;
    WORD Hidden = 0;
    WORD System = 0;
    WORD Directory = 0;
    WORD Archive = 0;
    WORD Volume = 0;
};

// Splits a volume, directory or file line back into its fields. A drive line
// gives a name beginning with "[" and no flags.
ListLineFields ParseListLine(std::string_view line);

// The name of a parsed entry line, with its period only when it has an
// extension (ListLineName from the fields).
std::string ListEntryName(const ListLineFields& fields);

enum class DriveKind { Removable, Fixed, Network };

// The drive line of a drive; freeBytes is ignored for a removable drive.
std::string FormatDriveLine(char letter, DriveKind kind, std::uint64_t freeBytes);

// "  Contains:  ..." the summary of a listing.
std::string FormatListSummary(int subdirectories, int files, std::uint64_t totalBytes);

// The signature term of one entry, added with wrap-around over a directory.
std::uint32_t EntrySignature(const ListEntry& entry);

#include "search/text_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "platform/api.h"
#include "search/search_results.h"

namespace {

// Upper-cases a to z, eight bytes at a time: in each byte that has its top
// bit clear and lies in 'a'..'z', the 0x20 bit is cleared; bytes from 128
// on stay as they are.
void FoldToUpper(char* text, std::size_t length) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTop = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        const std::uint64_t low = word & ~kTop;
        const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
        const std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
        const std::uint64_t lower = fromA & ~pastZ & ~word & kTop;
        word ^= lower >> 2;
        std::memcpy(text + i, &word, 8);
    }
    for (; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z')
            text[i] = static_cast<char>(c - 32);
    }
}

bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// White space and printable ASCII that is neither a letter nor a digit end a
// word; every other character (128 to 255 among them) belongs to one.
bool EndsWord(unsigned char c) {
    if (IsWhiteSpace(c))
        return true;
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c > ' ' && c < 0x7F && !alphanumeric;
}

// Whole pieces of NULs that a scan left out of a hole, and where in the
// text as scanned they would have stood.
struct LeftOut {
    std::int64_t at;
    std::int64_t pieces;
};

// The NULs of a hole that a scan keeps on either side of the whole pieces it
// leaves out: a piece's length. Before them a piece boundary has come, so
// the pieces left out are whole pieces of NULs and every boundary after
// them falls as it would; and no target that holds a character other than
// NUL, at most a piece long, reaches from that character to a NUL left out.
constexpr std::size_t kHoleKept = TEXT_PIECE_LENGTH;

}  // namespace

ScanResult ScanTextPieces(const ReadText& read, std::string_view target, TextRules rules, const FoundPiece& found,
                          std::size_t blockSize, const SkipZeros& skipZeros) {
    // The buffer holds a block and the unfinished piece carried over from the
    // one before, which is shorter than a piece.
    std::vector<char> buffer(std::max(blockSize, BINARY_TEST_LENGTH) + TEXT_PIECE_LENGTH);
    std::size_t begin = 0;  // where the next piece starts
    std::size_t end = 0;
    bool atEnd = false;
    // A hole goes into the buffer as the NULs it keeps on either side, the
    // whole pieces between left out and only counted. A piece of NULs holds
    // no occurrence of a target that is not all NULs; of one that is, the
    // holes are read.
    const bool leaveOutHoles =
        skipZeros && target.find_first_not_of('\0') != std::string_view::npos && target.size() <= TEXT_PIECE_LENGTH;
    bool holeMayFollow = leaveOutHoles;
    std::int64_t zerosDue = 0;  // NULs of a hole still to go into the buffer
    std::int64_t base = 0;      // where the buffer's start stands in the text as scanned
    std::deque<LeftOut> leftOut;
    auto takeHole = [&] {
        holeMayFollow = false;
        zerosDue = std::max<std::int64_t>(skipZeros(), 0);
        constexpr auto kPiece = static_cast<std::int64_t>(TEXT_PIECE_LENGTH);
        constexpr auto kKept = static_cast<std::int64_t>(kHoleKept);
        if (zerosDue >= 2 * kKept + kPiece) {
            const std::int64_t pieces = (zerosDue - 2 * kKept) / kPiece;
            leftOut.push_back({base + static_cast<std::int64_t>(end) + kKept, pieces});
            zerosDue -= pieces * kPiece;
        }
    };
    auto fill = [&] {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        base += static_cast<std::int64_t>(begin);
        end -= begin;
        begin = 0;
        while (!atEnd && end < buffer.size()) {
            if (holeMayFollow)
                takeHole();
            if (zerosDue > 0) {
                const std::size_t zeros =
                    static_cast<std::size_t>(std::min(zerosDue, static_cast<std::int64_t>(buffer.size() - end)));
                std::memset(buffer.data() + end, 0, zeros);
                end += zeros;
                zerosDue -= static_cast<std::int64_t>(zeros);
                continue;
            }
            const int got = read(buffer.data() + end, static_cast<unsigned>(buffer.size() - end));
            if (got <= 0) {
                atEnd = true;
                break;
            }
            if (rules.FoldCase)
                FoldToUpper(buffer.data() + end, static_cast<std::size_t>(got));
            end += static_cast<std::size_t>(got);
            holeMayFollow = leaveOutHoles && buffer[end - 1] == '\0';
        }
    };
    std::int64_t line = 1;
    // Steps past the piece that ends at `pieceEnd`, and past the pieces left
    // out before the next one.
    auto passPiece = [&](std::size_t pieceEnd) {
        begin = pieceEnd;
        ++line;
        while (!leftOut.empty() && leftOut.front().at <= base + static_cast<std::int64_t>(begin)) {
            line += leftOut.front().pieces;
            leftOut.pop_front();
        }
    };

    fill();
    if (std::memchr(buffer.data(), '\0', std::min(end, BINARY_TEST_LENGTH)))
        return ScanResult::Binary;
    if (target.empty() || target.size() > TEXT_PIECE_LENGTH)
        return ScanResult::Searched;

    for (;;) {
        const char* text = buffer.data();
        const void* hit = memmem(text + begin, end - begin, target.data(), target.size());
        const std::size_t occurrence = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : end;
        // Walk the pieces up to the one the occurrence starts in, counting
        // them, or to the end of what the buffer holds.
        for (;;) {
            const std::size_t rest = end - begin;
            const void* feed = std::memchr(text + begin, '\n', std::min(rest, TEXT_PIECE_LENGTH));
            std::size_t pieceEnd = 0;
            if (feed)
                pieceEnd = static_cast<std::size_t>(static_cast<const char*>(feed) - text) + 1;
            else if (rest >= TEXT_PIECE_LENGTH)
                pieceEnd = begin + TEXT_PIECE_LENGTH;
            else if (atEnd && rest > 0)
                pieceEnd = end;
            else
                break;  // an unfinished piece: read on
            if (occurrence >= pieceEnd) {
                passPiece(pieceEnd);
                continue;
            }
            // The first occurrence in this piece; one that runs past the
            // piece's end is none, and neither is a later one.
            const std::size_t after = occurrence + target.size();
            bool matches = after <= pieceEnd;
            if (matches && rules.WholeWord) {
                const bool startOk = occurrence == begin || EndsWord(static_cast<unsigned char>(text[occurrence - 1]));
                const bool endOk = after == pieceEnd || EndsWord(static_cast<unsigned char>(text[after]));
                matches = startOk && endOk;
            }
            const int shownLine = static_cast<int>(std::min<std::int64_t>(line, INT_MAX));
            if (matches && !found(shownLine, std::string_view(text + begin, pieceEnd - begin)))
                return ScanResult::Stopped;
            passPiece(pieceEnd);
            break;
        }
        if (occurrence < begin)
            continue;  // the piece of that occurrence is done: search on from here
        if (atEnd && begin >= end)
            return ScanResult::Searched;
        fill();
        if (atEnd && begin >= end)
            return ScanResult::Searched;
    }
}

std::string FormatFoundLine(const char* fileName, int line, std::string_view piece) {
    std::size_t first = 0;
    while (first < piece.size() && IsWhiteSpace(static_cast<unsigned char>(piece[first])))
        ++first;
    std::string_view shown = piece.substr(first);
    if (!shown.empty() && shown.back() == '\n')
        shown.remove_suffix(1);
    shown = shown.substr(0, std::min(shown.size(), shown.find('\0')));
    // A long name goes whole: the head grows with it.
    std::string result = " ";
    result += fileName;
    result.append(12 - std::min<std::size_t>(12, result.size() - 1), ' ');
    char number[24];
    std::snprintf(number, sizeof number, "\t(%4d)\t", line);
    result += number;
    result.append(shown);
    return result;
}

int SearchFilesForText(HWND list, char* target) {
    const std::string header = std::string(" ::: String Target for ")
                               + (UserSettings.FindCaseSensitive ? "case-sensitive, " : "case-INsensitive, ")
                               + (UserSettings.FindWholeWord ? "whole-word " : "partial-word ") + "FIND:  " + target
                               + " :::";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(header.c_str()));
    TextRules rules;
    rules.FoldCase = !UserSettings.FindCaseSensitive;
    rules.WholeWord = UserSettings.FindWholeWord != 0;
    if (rules.FoldCase)
        for (char* c = target; *c; ++c)
            *c = static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    const std::string_view wanted(target);

    dos_find_t entry;
    constexpr unsigned kEveryEntry =
        DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_VOLID | DOS_A_SUBDIR | DOS_A_ARCH;
    if (dos_findfirst("*.*", kEveryEntry, &entry) != 0)
        return 0;
    SetCursor(Shell.BusyCursor);
    int longest = 0;
    bool more = true;
    do {
        if (!(entry.attrib & (DOS_A_SUBDIR | DOS_A_VOLID))) {
            const std::string name = ReachName(entry);
            const int handle = dos_open(name.c_str(), DOS_O_RDONLY | DOS_O_TEXT);
            if (handle >= 0) {
                const bool longNames = dos_getlongnames() != 0;
                const std::string shownName = longNames ? std::string(entry.host_name) : name;
                // Between the blocks of a long file the search steps aside as
                // it does between files, so that Esc stops it there too.
                bool firstRead = true;
                auto read = [handle, &firstRead](char* buffer, unsigned count) {
                    if (!firstRead && SearchShouldStop())
                        return 0;
                    firstRead = false;
                    return dos_read(handle, buffer, count);
                };
                // The holes of a sparse file are counted, not read.
                auto skipHole = [handle] { return dos_skiphole(handle); };
                auto add = [&](int line, std::string_view piece) {
                    const std::string shown = FormatFoundLine(shownName.c_str(), line, piece);
                    longest = std::max(longest, static_cast<int>(shown.size()));
                    return longNames ? AddResultLine(list, shown, name) : AddResultLine(list, shown);
                };
                ScanTextPieces(read, wanted, rules, add, 1 << 16, skipHole);
                dos_close(handle);
                if (SearchShouldStop())
                    break;
            }
        }
        more = dos_findnext(&entry) == 0;
    } while (more);
    if (more)
        dos_findclose(&entry);
    if (UserSettings.Beep)
        SignalTaskDone();
    return longest;
}

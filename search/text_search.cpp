#include "search/text_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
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

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes a UTF-8 sequence that starts with `lead` takes; 0 for a byte
// that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the sequence of `length` bytes at text; nothing where
// the bytes are no well-formed UTF-8.
std::optional<char32_t> DecodeSequence(const char* text, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1)
        return lead;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (!IsContinuation(next))
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return c;
}

void EncodeSequence(char32_t c, char* out, std::size_t length) {
    if (length == 1) {
        out[0] = static_cast<char>(c);
        return;
    }
    for (std::size_t i = length - 1; i > 0; --i, c >>= 6)
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
    constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out[0] = static_cast<char>(kLead[length] | c);
}

// Upper case in pairs of letters that alternate lower after upper, from
// `first` (an upper-case letter) to `last`.
bool InPairs(char32_t c, char32_t first, char32_t last) { return c > first && c <= last && (c - first) % 2 == 1; }

// The upper case of a letter whose upper case takes as many bytes in UTF-8;
// every other character is its own.
char32_t UpperOf(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c < 0x80)
        return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    switch (c) {
    case 0xFF: return 0x178;
    case 0x3C2: return 0x3A3;  // final sigma
    case 0x3AC: return 0x386;
    case 0x3AD: return 0x388;
    case 0x3AE: return 0x389;
    case 0x3AF: return 0x38A;
    case 0x3CC: return 0x38C;
    case 0x3CD: return 0x38E;
    case 0x3CE: return 0x38F;
    case 0x4CF: return 0x4C0;
    default: break;
    }
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    // Latin Extended-A, but for the dotless i and the long s, whose upper
    // cases are ASCII; then the paired letters of Cyrillic.
    const bool paired = InPairs(c, 0x100, 0x137) || InPairs(c, 0x139, 0x148) || InPairs(c, 0x14A, 0x177)
                        || InPairs(c, 0x179, 0x17E) || InPairs(c, 0x460, 0x481) || InPairs(c, 0x48A, 0x4BF)
                        || InPairs(c, 0x4C1, 0x4CE) || InPairs(c, 0x4D0, 0x52F);
    return paired && c != 0x131 ? c - 1 : c;
}

bool IsCombiningMark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
           || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Whether `at`, in the text from `begin` to `end`, falls between two
// characters of UTF-8 text: not on a byte that goes on a character, nor on
// a combining mark, which belongs to the character before it.
bool OnCharacterBoundary(const char* text, std::size_t begin, std::size_t at, std::size_t end) {
    if (at == begin || at >= end)
        return true;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsContinuation(byte))
        return false;
    const std::size_t length = SequenceLength(byte);
    if (length < 2 || at + length > end)
        return true;
    const std::optional<char32_t> c = DecodeSequence(text + at, length);
    return !c || !IsCombiningMark(*c);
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

// The first occurrence of target in the piece from `begin` to `end`, from
// `occurrence` on, that begins and ends between characters; `end` when
// there is none.
std::size_t FirstBetweenCharacters(const char* text, std::size_t begin, std::size_t end, std::size_t occurrence,
                                   std::string_view target) {
    while (occurrence + target.size() <= end) {
        if (OnCharacterBoundary(text, begin, occurrence, end)
            && OnCharacterBoundary(text, begin, occurrence + target.size(), end))
            return occurrence;
        const void* hit = memmem(text + occurrence + 1, end - occurrence - 1, target.data(), target.size());
        if (!hit)
            break;
        occurrence = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
    }
    return end;
}

// The text without the bytes of a character that its ends cut.
std::string_view WholeCharacters(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && first < 3 && IsContinuation(static_cast<unsigned char>(text[first])))
        ++first;
    text.remove_prefix(first);
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (IsContinuation(byte))
            continue;
        if (SequenceLength(byte) > back)
            text.remove_suffix(back);
        break;
    }
    return text;
}

}  // namespace

std::size_t FoldUtf8ToUpper(char* text, std::size_t length, bool final) {
    std::size_t at = 0;
    while (at < length) {
        const std::size_t sequence = SequenceLength(static_cast<unsigned char>(text[at]));
        if (sequence == 1) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c >= 'a' && c <= 'z')
                text[at] = static_cast<char>(c - 32);
            ++at;
            continue;
        }
        if (sequence == 0) {
            ++at;
            continue;
        }
        if (at + sequence > length) {
            if (!final)
                return at;
            ++at;
            continue;
        }
        const std::optional<char32_t> c = DecodeSequence(text + at, sequence);
        if (!c) {
            ++at;
            continue;
        }
        // UpperOf keeps the length: its cases lie in one range of lengths.
        const char32_t upper = UpperOf(*c);
        if (upper != *c)
            EncodeSequence(upper, text + at, sequence);
        at += sequence;
    }
    return at;
}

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
    // UTF-8 folding leaves a character the read cut for after the next read.
    std::size_t unfolded = 0;  // where the bytes not yet folded begin
    auto foldRead = [&](bool final) {
        if (rules.FoldCase && rules.Utf8)
            unfolded += FoldUtf8ToUpper(buffer.data() + unfolded, end - unfolded, final);
        else
            unfolded = end;
    };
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
        unfolded = unfolded > begin ? unfolded - begin : 0;
        begin = 0;
        while (!atEnd && end < buffer.size()) {
            if (holeMayFollow)
                takeHole();
            if (zerosDue > 0) {
                foldRead(true);
                const std::size_t zeros =
                    static_cast<std::size_t>(std::min(zerosDue, static_cast<std::int64_t>(buffer.size() - end)));
                std::memset(buffer.data() + end, 0, zeros);
                end += zeros;
                unfolded = end;
                zerosDue -= static_cast<std::int64_t>(zeros);
                continue;
            }
            const int got = read(buffer.data() + end, static_cast<unsigned>(buffer.size() - end));
            if (got <= 0) {
                atEnd = true;
                foldRead(true);
                break;
            }
            if (rules.FoldCase && !rules.Utf8)
                FoldToUpper(buffer.data() + end, static_cast<std::size_t>(got));
            end += static_cast<std::size_t>(got);
            foldRead(false);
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
            const std::size_t first =
                rules.Utf8 ? FirstBetweenCharacters(text, begin, pieceEnd, occurrence, target) : occurrence;
            const std::size_t after = first + target.size();
            bool matches = after <= pieceEnd;
            if (matches && rules.WholeWord) {
                const bool startOk = first == begin || EndsWord(static_cast<unsigned char>(text[first - 1]));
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
    const bool utf8 = GetACP() == CP_UTF8;
    std::string_view shown = piece;
    if (!shown.empty() && shown.back() == '\n')
        shown.remove_suffix(1);
    shown = shown.substr(0, std::min(shown.size(), shown.find('\0')));
    if (utf8)
        shown = WholeCharacters(shown);
    while (!shown.empty() && IsWhiteSpace(static_cast<unsigned char>(shown.front())))
        shown.remove_prefix(1);
    if (utf8) {
        const std::string whole(shown);
        shown =
            shown.substr(0, static_cast<std::size_t>(GetTextBytesInCells(whole.c_str(), static_cast<int>(whole.size()),
                                                                         static_cast<int>(TEXT_PIECE_LENGTH))));
    }
    // A long name goes whole: the head grows with it.
    std::string result = " ";
    result += fileName;
    const int cells = GetTextCells(fileName, -1);
    result.append(static_cast<std::size_t>(12 - std::min(12, cells)), ' ');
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
    rules.Utf8 = GetACP() == CP_UTF8;
    if (rules.FoldCase && rules.Utf8)
        FoldUtf8ToUpper(target, std::strlen(target), true);
    else if (rules.FoldCase)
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
                    longest = std::max(longest, GetTextCells(shown.c_str(), static_cast<int>(shown.size())));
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

// FIND's search: the lines of the current directory's files that hold a
// text.
//
// A file is read in text mode (CR LF as one line feed, Ctrl-Z its end) and
// cut into pieces of at most 255 characters, each ending after its line feed
// or where the limit falls, so a longer line gives several pieces and each
// piece counts as one line. A piece matches when the first occurrence of the
// target in it passes the rules: with the whole-word rule, the characters on
// either side of it are blanks or punctuation (or the piece's ends). Only that
// first occurrence is tested. A file with a NUL among its first 512
// characters is taken for a binary file and passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/types.h"

constexpr std::size_t TEXT_PIECE_LENGTH = 255;
constexpr std::size_t BINARY_TEST_LENGTH = 512;

struct TextRules {
    bool FoldCase = true;    // letters a to z compare as A to Z (the target comes upper-cased)
    bool WholeWord = false;  // the occurrence must stand as a word of its own
    // The text is taken for UTF-8: case folds the letters of Latin-1, Latin
    // Extended-A, Greek and Cyrillic too (FoldUtf8ToUpper), and an
    // occurrence must begin and end between characters, a combining mark
    // going with the character before it. A byte that is no UTF-8 stays as
    // it is and matches only itself.
    bool Utf8 = false;
};

// Upper-cases the letters of UTF-8 text in place where the upper case takes
// as many bytes. Returns the bytes done: all of them when `final`, else up
// to a character the text's end cuts, which is left for the next call.
std::size_t FoldUtf8ToUpper(char* text, std::size_t length, bool final);

enum class ScanResult { Searched, Binary, Stopped };

// Fills `buffer` with up to `count` characters of the text; 0 at its end.
using ReadText = std::function<int(char* buffer, unsigned count)>;
// Passes over the NULs that the text holds next up to its next data (a
// hole of a sparse file) without reading them, and gives their number; 0
// where data comes next.
using SkipZeros = std::function<std::int64_t()>;
// One matching piece: its line number and its text (upper-cased when the
// rules fold case), its line feed included. False stops the scan.
using FoundPiece = std::function<bool(int line, std::string_view piece)>;

// Scans one text. `blockSize` is how much is read at a time. Where a read
// ends in a NUL, `skipZeros` (when given) is asked for the NULs that follow;
// the result is the same as if they had been read, and a hole costs nothing
// but its count.
ScanResult ScanTextPieces(const ReadText& read, std::string_view target, TextRules rules, const FoundPiece& found,
                          std::size_t blockSize = 1 << 16, const SkipZeros& skipZeros = {});

// The FIND result line of a matching piece: " %-12s\t(%4d)\t%s" with the
// piece's text from its first character that is no white space, without its
// line feed (and cut at a NUL, which no list line can hold). In the UTF-8
// code page the text shows whole characters only (a piece's ends may cut one)
// in at most 255 cells.
std::string FormatFoundLine(const char* fileName, int line, std::string_view piece);

// Fills the FIND list: the header, then a line for every matching piece of
// every file of the current directory. Upper-cases `target` in place when
// the search ignores case. Returns the length of the longest result line.
int SearchFilesForText(HWND list, char* target);

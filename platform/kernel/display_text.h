// The ANSI code page of the process, and how its text takes terminal cells.
//
// The programs' text is bytes in the ANSI code page: Windows-1252 unless a
// program switches the process to UTF-8 (SetAnsiCodePage). In Windows-1252
// each byte takes one cell. In UTF-8 the text goes by pieces: a character with
// the combining marks after it takes one cell, or two for a wide one (CJK,
// most emoji); a control byte takes one cell and shows as a blank; a byte
// that is no part of valid UTF-8, a C1 control and a bidirectional override
// show escaped as "\xHH" (four cells a byte), as visibleText writes them, so
// that the text's bytes all stay and none of them can steer the terminal.
//
// The widths come from a table of our own rather than from the C library,
// whose answers would depend on the process locale.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kernel {

enum class AnsiCodePage { Windows1252, Utf8 };

AnsiCodePage ansiCodePage();
void setAnsiCodePage(AnsiCodePage page);
inline bool utf8Text() { return ansiCodePage() == AnsiCodePage::Utf8; }

// Sets the code page for as long as it lives, as a test wants it.
class ScopedAnsiCodePage {
public:
    explicit ScopedAnsiCodePage(AnsiCodePage page) : m_before(ansiCodePage()) { setAnsiCodePage(page); }
    ~ScopedAnsiCodePage() { setAnsiCodePage(m_before); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

private:
    AnsiCodePage m_before;
};

// The code point that starts at `at` in UTF-8 text, and the bytes it takes;
// nullopt (taking one byte) for a byte that starts no well-formed character
// (an overlong form, a surrogate, a code point past Unicode).
struct Utf8Step {
    std::optional<char32_t> codePoint;
    std::size_t length = 1;
};
Utf8Step decodeUtf8(std::string_view text, std::size_t at);

// The cells a character takes alone: 0 for a combining mark or another
// character of no width, 2 for a wide one, else 1.
int characterWidth(char32_t codePoint);

// The combining marks a cell keeps with its character; further marks of the
// same character stay in the text but are not shown.
constexpr std::size_t kMarksPerCell = 2;

// One piece of UTF-8 text: what one or two cells show, or an escaped byte.
struct TextPiece {
    enum class Kind { Character, Blank, Escaped };
    Kind kind = Kind::Character;
    std::size_t length = 1;  // bytes of the text it takes
    int cells = 1;
    char32_t base = U' ';                         // Character
    std::array<char32_t, kMarksPerCell> marks{};  // Character: 0 where none
    unsigned char escapedByte = 0;                // Escaped: the byte, shown "\xHH"
};

// The piece of UTF-8 text that starts at `at` (below text.size()).
TextPiece utf8PieceAt(std::string_view text, std::size_t at);

// The same in the process's code page: in Windows-1252 every byte is a
// piece of one cell.
TextPiece pieceAt(std::string_view text, std::size_t at);

// The cells text takes.
int textCells(std::string_view text);

// The bytes of text's start that fit in `cells` cells without splitting a
// piece.
std::size_t bytesInCells(std::string_view text, int cells);

// Text cut to `cells` cells at a piece's end and padded with blanks to
// exactly `cells` cells.
std::string fitToCells(std::string_view text, int cells);

// The piece boundaries next to `at` in the process's code page (a combining
// mark goes with its character): the end of the piece at `at`, and the start
// of the piece before `at` (0 at the start).
std::size_t nextBoundary(std::string_view text, std::size_t at);
std::size_t previousBoundary(std::string_view text, std::size_t at);
// `at` itself when it is a boundary, else the boundary before it.
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t at);

}  // namespace platform::kernel

#include "platform/kernel/display_text.h"

#include "platform/kernel/kernel.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>

namespace platform::kernel {

namespace {

std::atomic<AnsiCodePage> g_codePage{AnsiCodePage::Windows1252};

struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks (general categories Mn and Me) and the variation
// selectors: they take no cell and show on the character before them.
constexpr Range kCombining[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC},   {0x06DF, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},
    {0x0730, 0x074A},   {0x07A6, 0x07B0},   {0x07EB, 0x07F3},   {0x0816, 0x0819},   {0x081B, 0x0823},
    {0x0825, 0x0827},   {0x0829, 0x082D},   {0x0859, 0x085B},   {0x08D3, 0x08E1},   {0x08E3, 0x0902},
    {0x093A, 0x093A},   {0x093C, 0x093C},   {0x0941, 0x0948},   {0x094D, 0x094D},   {0x0951, 0x0957},
    {0x0962, 0x0963},   {0x0981, 0x0981},   {0x09BC, 0x09BC},   {0x09C1, 0x09C4},   {0x09CD, 0x09CD},
    {0x09E2, 0x09E3},   {0x0A01, 0x0A02},   {0x0A3C, 0x0A3C},   {0x0A41, 0x0A51},   {0x0A70, 0x0A71},
    {0x0A75, 0x0A75},   {0x0A81, 0x0A82},   {0x0ABC, 0x0ABC},   {0x0AC1, 0x0AC8},   {0x0ACD, 0x0ACD},
    {0x0AE2, 0x0AE3},   {0x0B01, 0x0B01},   {0x0B3C, 0x0B3C},   {0x0B3F, 0x0B3F},   {0x0B41, 0x0B44},
    {0x0B4D, 0x0B4D},   {0x0B56, 0x0B56},   {0x0B62, 0x0B63},   {0x0B82, 0x0B82},   {0x0BC0, 0x0BC0},
    {0x0BCD, 0x0BCD},   {0x0C00, 0x0C00},   {0x0C3E, 0x0C40},   {0x0C46, 0x0C56},   {0x0C62, 0x0C63},
    {0x0CBC, 0x0CBC},   {0x0CCC, 0x0CCD},   {0x0CE2, 0x0CE3},   {0x0D41, 0x0D44},   {0x0D4D, 0x0D4D},
    {0x0DCA, 0x0DCA},   {0x0DD2, 0x0DD6},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1},   {0x0EB4, 0x0EBC},   {0x0EC8, 0x0ECD},   {0x0F18, 0x0F19},   {0x0F35, 0x0F35},
    {0x0F37, 0x0F37},   {0x0F39, 0x0F39},   {0x0F71, 0x0F7E},   {0x0F80, 0x0F84},   {0x0F86, 0x0F87},
    {0x0F8D, 0x0FBC},   {0x0FC6, 0x0FC6},   {0x102D, 0x1030},   {0x1032, 0x1037},   {0x1039, 0x103A},
    {0x103D, 0x103E},   {0x1058, 0x1059},   {0x105E, 0x1060},   {0x1071, 0x1074},   {0x1082, 0x1082},
    {0x1085, 0x1086},   {0x108D, 0x108D},   {0x109D, 0x109D},   {0x135D, 0x135F},   {0x1712, 0x1714},
    {0x1732, 0x1734},   {0x1752, 0x1753},   {0x1772, 0x1773},   {0x17B4, 0x17B5},   {0x17B7, 0x17BD},
    {0x17C6, 0x17C6},   {0x17C9, 0x17D3},   {0x17DD, 0x17DD},   {0x180B, 0x180D},   {0x18A9, 0x18A9},
    {0x1920, 0x1922},   {0x1927, 0x1928},   {0x1932, 0x1932},   {0x1939, 0x193B},   {0x1A17, 0x1A18},
    {0x1AB0, 0x1AFF},   {0x1B00, 0x1B03},   {0x1B34, 0x1B34},   {0x1B36, 0x1B3A},   {0x1B6B, 0x1B73},
    {0x1DC0, 0x1DFF},   {0x20D0, 0x20F0},   {0x2CEF, 0x2CF1},   {0x2DE0, 0x2DFF},   {0x302A, 0x302D},
    {0x3099, 0x309A},   {0xA66F, 0xA672},   {0xA674, 0xA67D},   {0xA69E, 0xA69F},   {0xA6F0, 0xA6F1},
    {0xA802, 0xA802},   {0xA806, 0xA806},   {0xA80B, 0xA80B},   {0xA825, 0xA826},   {0xA8C4, 0xA8C5},
    {0xA8E0, 0xA8F1},   {0xFB1E, 0xFB1E},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0x1D167, 0x1D169},
    {0x1D17B, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

// Format characters of no width that need not show: zero-width spaces and
// joiners, word joiners, the byte order mark, tag characters.
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0xFEFF, 0xFEFF}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// Characters that reorder the text around them: shown escaped, so that a
// name cannot make the text beside it read in another order.
constexpr Range kBidiControls[] = {{0x202A, 0x202E}, {0x2066, 0x2069}};

// East Asian Wide and Fullwidth characters and the emoji shown as pictures.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
    {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t cp) {
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                               [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

bool isCombining(char32_t cp) { return cp >= 0x0300 && inRanges(kCombining, cp); }
bool isInvisible(char32_t cp) { return cp >= 0x00AD && inRanges(kInvisible, cp); }

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;  // 0: no well-formed character starts here
};

Decoded decodeAt(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {};
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return {};
    return {cp, length};
}

TextPiece escaped(unsigned char byte) {
    TextPiece piece;
    piece.kind = TextPiece::Kind::Escaped;
    piece.cells = 4;
    piece.escapedByte = byte;
    return piece;
}

bool shownEscaped(char32_t cp) { return (cp >= 0x80 && cp <= 0x9F) || inRanges(kBidiControls, cp); }

// Whether a printable ASCII character at `at` is a piece of one byte and
// one cell by itself: what follows it is ASCII too (or nothing), so no mark
// or invisible character joins it. Most text is such, and needs no decoding.
bool asciiAlone(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    return c >= 0x20 && c < 0x7F && (at + 1 == text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80);
}

// The line start at or before `at`: a line feed ends every piece.
std::size_t lineStart(std::string_view text, std::size_t at) {
    std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

}  // namespace

Utf8Step decodeUtf8(std::string_view text, std::size_t at) {
    const Decoded decoded = decodeAt(text, at);
    if (decoded.length == 0)
        return {};
    return {decoded.codePoint, decoded.length};
}

AnsiCodePage ansiCodePage() { return g_codePage.load(std::memory_order_relaxed); }

void setAnsiCodePage(AnsiCodePage page) { g_codePage.store(page, std::memory_order_relaxed); }

int characterWidth(char32_t cp) {
    if (cp < 0x300)
        return cp == 0xAD ? 0 : 1;
    if (isCombining(cp) || isInvisible(cp))
        return 0;
    return inRanges(kWide, cp) ? 2 : 1;
}

TextPiece utf8PieceAt(std::string_view text, std::size_t at) {
    if (asciiAlone(text, at)) {
        TextPiece piece;
        piece.base = static_cast<unsigned char>(text[at]);
        return piece;
    }
    const Decoded first = decodeAt(text, at);
    if (first.length == 0 || shownEscaped(first.codePoint))
        return escaped(static_cast<unsigned char>(text[at]));
    TextPiece piece;
    piece.length = first.length;
    if (first.codePoint < 0x20 || first.codePoint == 0x7F) {
        piece.kind = TextPiece::Kind::Blank;
        return piece;
    }
    std::size_t marks = 0;
    // A mark with no character before it shows on a blank.
    if (isCombining(first.codePoint))
        piece.marks[marks++] = first.codePoint;
    else if (!isInvisible(first.codePoint))
        piece.base = first.codePoint;
    piece.cells = characterWidth(piece.base);
    while (at + piece.length < text.size()) {
        const Decoded next = decodeAt(text, at + piece.length);
        if (next.length == 0 || !(isCombining(next.codePoint) || isInvisible(next.codePoint)))
            break;
        if (isCombining(next.codePoint) && marks < kMarksPerCell)
            piece.marks[marks++] = next.codePoint;
        piece.length += next.length;
    }
    return piece;
}

TextPiece pieceAt(std::string_view text, std::size_t at) {
    if (utf8Text())
        return utf8PieceAt(text, at);
    TextPiece piece;
    piece.base = static_cast<unsigned char>(text[at]);
    return piece;
}

int textCells(std::string_view text) {
    if (!utf8Text())
        return static_cast<int>(text.size());
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (asciiAlone(text, at)) {
            ++cells;
            ++at;
            continue;
        }
        TextPiece piece = utf8PieceAt(text, at);
        cells += piece.cells;
        at += piece.length;
    }
    return cells;
}

std::size_t bytesInCells(std::string_view text, int cells) {
    if (cells <= 0)
        return 0;
    if (!utf8Text())
        return std::min(text.size(), static_cast<std::size_t>(cells));
    std::size_t at = 0;
    int used = 0;
    while (at < text.size()) {
        TextPiece piece = utf8PieceAt(text, at);
        if (used + piece.cells > cells)
            break;
        used += piece.cells;
        at += piece.length;
    }
    return at;
}

std::string fitToCells(std::string_view text, int cells) {
    std::string out(text.substr(0, bytesInCells(text, cells)));
    out.append(static_cast<std::size_t>(std::max(0, cells - textCells(out))), ' ');
    return out;
}

std::size_t nextBoundary(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return text.size();
    return at + pieceAt(text, at).length;
}

std::size_t boundaryAtOrBefore(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (!utf8Text())
        return at;
    std::size_t boundary = lineStart(text, at);
    for (std::size_t next = boundary; next < at;) {
        next += utf8PieceAt(text, next).length;
        if (next <= at)
            boundary = next;
    }
    return boundary;
}

std::size_t previousBoundary(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == 0)
        return 0;
    return boundaryAtOrBefore(text, at - 1);
}

}  // namespace platform::kernel

namespace {

std::string_view textOf(LPCSTR text, int count) {
    if (!text)
        return {};
    return count < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(count));
}

}  // namespace

UINT GetACP() { return platform::kernel::utf8Text() ? CP_UTF8 : CP_WINDOWS1252; }

BOOL SetAnsiCodePage(UINT codePage) {
    using platform::kernel::AnsiCodePage;
    if (codePage != CP_WINDOWS1252 && codePage != CP_UTF8)
        return FALSE;
    platform::kernel::setAnsiCodePage(codePage == CP_UTF8 ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252);
    return TRUE;
}

int GetTextCells(LPCSTR text, int count) { return platform::kernel::textCells(textOf(text, count)); }

int GetTextBytesInCells(LPCSTR text, int count, int cells) {
    return static_cast<int>(platform::kernel::bytesInCells(textOf(text, count), cells));
}

int FitTextToCells(LPCSTR text, int count, int cells, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    std::string fitted = platform::kernel::fitToCells(textOf(text, count), cells);
    const std::size_t room = static_cast<std::size_t>(size - 1);
    if (fitted.size() > room)
        fitted.resize(platform::kernel::boundaryAtOrBefore(fitted, room));
    fitted.copy(buffer, fitted.size());
    buffer[fitted.size()] = '\0';
    return static_cast<int>(fitted.size());
}

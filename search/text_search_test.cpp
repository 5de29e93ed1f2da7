// The piece scanner against a plain model of the rules: fgets-style pieces
// of at most 255 characters, the first occurrence in each, the word test on
// it. Texts are made to put long lines, line feeds and matches on the
// scanner's buffer boundaries, and are fed in reads of odd sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/display_text.h"
#include "search/text_search.h"

namespace {

struct Hit {
    int line;
    std::string piece;
    bool operator==(const Hit&) const = default;
};

bool EndsWordModel(unsigned char c) {
    return std::strchr(" \t\n\r\v\f", c) ? c != 0 : (c > ' ' && c < 127 && !std::isalnum(c));
}

std::vector<Hit> Model(std::string text, const std::string& target, TextRules rules) {
    if (rules.FoldCase && rules.Utf8)
        FoldUtf8ToUpper(text.data(), text.size(), true);
    else if (rules.FoldCase)
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
    std::vector<Hit> hits;
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && end - at < TEXT_PIECE_LENGTH && text[end] != '\n')
            ++end;
        if (end < text.size() && text[end] == '\n' && end - at < TEXT_PIECE_LENGTH)
            ++end;
        const std::string piece = text.substr(at, end - at);
        ++line;
        const std::size_t found = piece.find(target);
        if (found != std::string::npos) {
            const std::size_t after = found + target.size();
            const bool ok = !rules.WholeWord
                            || ((found == 0 || EndsWordModel(static_cast<unsigned char>(piece[found - 1])))
                                && (after == piece.size() || EndsWordModel(static_cast<unsigned char>(piece[after]))));
            if (ok)
                hits.push_back({line, piece});
        }
        at = end;
    }
    return hits;
}

std::vector<Hit> Scan(const std::string& text, const std::string& target, TextRules rules, std::size_t readSize) {
    std::size_t at = 0;
    std::vector<Hit> hits;
    const ScanResult result = ScanTextPieces(
        [&](char* buffer, unsigned count) {
            const std::size_t n = std::min<std::size_t>({count, readSize, text.size() - at});
            std::memcpy(buffer, text.data() + at, n);
            at += n;
            return static_cast<int>(n);
        },
        target, rules,
        [&](int line, std::string_view piece) {
            hits.push_back({line, std::string(piece)});
            return true;
        },
        600);
    EXPECT_EQ(result, ScanResult::Searched);
    return hits;
}

TEST(ScanTextPieces, AgreesWithThePlainRulesAcrossBufferBoundaries) {
    std::mt19937 random(7);
    // Letters of two bytes and of three, whose folding a read may cut.
    const char* const bits[] = {"cat",      "Cat",         "concat", " ",     ",",  "\n",
                                "x",        "\xE9",        "catcat", "(cat)", "\t", "\xc3\xa9t\xc3\xa9",
                                "\xd0\xb6", "\xe2\x82\xac"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int parts = 200 + static_cast<int>(random() % 800);
        for (int i = 0; i < parts; ++i) {
            // Now and then a long run without a line feed.
            if (random() % 40 == 0)
                text += std::string(200 + random() % 400, 'y');
            text += bits[random() % (sizeof bits / sizeof bits[0])];
        }
        for (const TextRules rules : {TextRules{true, false}, TextRules{true, true}, TextRules{false, true},
                                      TextRules{true, false, true}, TextRules{true, true, true}}) {
            const std::string target = !rules.FoldCase ? "cat" : rules.Utf8 ? "\xc3\x89T\xc3\x89" : "CAT";
            for (const std::size_t readSize : {std::size_t{1} << 20, std::size_t{7}, std::size_t{256}}) {
                const std::vector<Hit> expected = Model(text, target, rules);
                ASSERT_EQ(Scan(text, target, rules, readSize), expected)
                    << "round " << round << " fold " << rules.FoldCase << " word " << rules.WholeWord << " read "
                    << readSize;
            }
        }
    }
}

// A sparse file as the scanner meets it: reads go on through holes as NULs,
// as a host read does, and skipZeros jumps from inside a hole to its end.
struct SparseText {
    std::string text;                                        // the holes as NULs
    std::vector<std::pair<std::size_t, std::size_t>> holes;  // [start, end)
    std::size_t at = 0;
    std::size_t delivered = 0;  // characters given by reads

    void addData(const std::string& data) { text += data; }
    std::size_t dataLength() const {
        std::size_t holeLength = 0;
        for (const auto& [start, end] : holes)
            holeLength += end - start;
        return text.size() - holeLength;
    }
    void addHole(std::size_t length) {
        holes.emplace_back(text.size(), text.size() + length);
        text.append(length, '\0');
    }
    int read(char* buffer, unsigned count, std::size_t readSize) {
        const std::size_t n = std::min<std::size_t>({count, readSize, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        delivered += n;
        return static_cast<int>(n);
    }
    std::int64_t skip() {
        for (const auto& [start, end] : holes) {
            if (at >= start && at < end) {
                const std::size_t passed = end - at;
                at = end;
                return static_cast<std::int64_t>(passed);
            }
        }
        return 0;
    }
};

// Holes of every length around the sizes the scanner keeps of one, next to
// matches, word ends and line feeds, and targets with NULs at either end:
// the hits are those of the text read whole, holes and all.
TEST(ScanTextPieces, HolesPassedOverFindWhatReadingThemFinds) {
    std::mt19937 random(11);
    const char* const bits[] = {"cat", "Cat", " ", "\n", "x", "cat\n", "y cat"};
    const std::size_t holeLengths[] = {1, 254, 255, 256, 509, 510, 764, 765, 766, 1019, 1020, 5000, 70001};
    const std::string targets[] = {"CAT", std::string("T\0", 2), std::string("\0C", 2), std::string("\0\0", 2)};
    for (int round = 0; round < 40; ++round) {
        SparseText sparse;
        sparse.addData(std::string(520, 'a'));
        sparse.addData("\n");
        const int parts = 20 + static_cast<int>(random() % 60);
        for (int i = 0; i < parts; ++i) {
            if (random() % 4 == 0)
                sparse.addHole(holeLengths[random() % (sizeof holeLengths / sizeof holeLengths[0])] + random() % 3);
            else
                sparse.addData(bits[random() % (sizeof bits / sizeof bits[0])]);
        }
        for (const TextRules rules : {TextRules{true, false}, TextRules{true, true}, TextRules{true, false, true}}) {
            for (const std::string& target : targets) {
                for (const std::size_t readSize : {std::size_t{1} << 20, std::size_t{7}}) {
                    sparse.at = 0;
                    sparse.delivered = 0;
                    std::vector<Hit> hits;
                    const ScanResult result = ScanTextPieces(
                        [&](char* buffer, unsigned count) { return sparse.read(buffer, count, readSize); }, target,
                        rules,
                        [&](int line, std::string_view piece) {
                            hits.push_back({line, std::string(piece)});
                            return true;
                        },
                        600, [&] { return sparse.skip(); });
                    EXPECT_EQ(result, ScanResult::Searched);
                    ASSERT_EQ(hits, Model(sparse.text, target, rules))
                        << "round " << round << " word " << rules.WholeWord << " target " << target.size() << " read "
                        << readSize;
                    // Of a hole no more is read than what one read takes of it.
                    if (target.find_first_not_of('\0') != std::string::npos) {
                        EXPECT_LE(sparse.delivered, sparse.dataLength() + sparse.holes.size() * 900);
                    }
                }
            }
        }
    }
}

TEST(ScanTextPieces, Utf8TextFoldsItsLettersAndMatchesOnlyWholeCharacters) {
    struct Case {
        const char* text;
        const char* target;  // as FIND gives it: upper-cased when folding
        TextRules rules;
        std::vector<int> lines;
    } cases[] = {
        {"J\xc3\xbcrgen\nJ\xc3\x9cRGEN\n", "J\xc3\x9cRGEN", {true, false, true}, {1, 2}},
        // Greek with its accents and final sigma, Cyrillic, Latin Extended-A.
        {"\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82\n",
         "\xce\x9b\xce\x8c\xce\x93\xce\x9f\xce\xa3",
         {true, false, true},
         {1}},
        {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd1\x91\xd0\xb6\n",
         "\xd0\x81\xd0\x96",
         {true, true, true},
         {1}},
        {"\xc5\x82\xc3\xb3"
         "d\xc5\xba\n",
         "\xc5\x81\xc3\x93"
         "D\xc5\xb9",
         {true, false, true},
         {1}},
        // Case counts where the search asks it to.
        {"j\xc3\xbcrgen\n", "J\xc3\x9cRGEN", {false, false, true}, {}},
        // A letter with a combining mark is not the letter alone; a later
        // occurrence in the piece still counts.
        {"Cafe\xcc\x81\n", "CAFE", {true, false, true}, {}},
        {"Cafe\xcc\x81 cafe\n", "CAFE", {true, false, true}, {1}},
        // Nor does a match begin on a byte inside a character.
        {"\xe2\x82\xac\n", "\x82\xac", {false, false, true}, {}},
        // A byte that is no UTF-8 matches itself.
        {"caf\xe9\n", "CAF\xe9", {true, false, true}, {1}},
        // In Windows-1252 only a to z fold, as before.
        {"j\xfcrgen\n", "J\xdcRGEN", {true, false, false}, {}},
        {"Cafe\xcc\x81\n", "CAFE", {true, false, false}, {1}},
    };
    for (const Case& c : cases) {
        for (const std::size_t readSize : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
            std::vector<int> lines;
            for (const Hit& hit : Scan(c.text, c.target, c.rules, readSize))
                lines.push_back(hit.line);
            EXPECT_EQ(lines, c.lines) << c.text << " read " << readSize;
        }
    }
}

TEST(FormatFoundLine, InUtf8ShowsOnlyTheWholeCharactersOfAPiece) {
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    // A piece that begins and ends inside characters, as one cut at 255
    // bytes does.
    const std::string piece = "\xbc \xce\xa9 \xe6\x97\xa5 \xe6\x97";
    EXPECT_EQ(FormatFoundLine("A.TXT", 3, piece), " A.TXT       \t(   3)\t\xce\xa9 \xe6\x97\xa5 ");
}

TEST(ScanTextPieces, ANulAmongTheFirst512CharactersMakesABinaryFile) {
    for (const auto& [at, binary] : std::vector<std::pair<std::size_t, bool>>{{0, true}, {511, true}, {512, false}}) {
        std::string text(600, 'a');
        text[at] = '\0';
        std::size_t read = 0;
        const ScanResult result = ScanTextPieces(
            [&](char* buffer, unsigned count) {
                const std::size_t n = std::min<std::size_t>(count, text.size() - read);
                std::memcpy(buffer, text.data() + read, n);
                read += n;
                return static_cast<int>(n);
            },
            "A", TextRules{}, [](int, std::string_view) { return true; });
        EXPECT_EQ(result == ScanResult::Binary, binary) << at;
    }
}

}  // namespace

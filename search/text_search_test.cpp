// The piece scanner against a plain model of the rules: fgets-style pieces
// of at most 255 characters, the first occurrence in each, the word test on
// it. Texts are made to put long lines, line feeds and matches on the
// scanner's buffer boundaries, and are fed in reads of odd sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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
    if (rules.FoldCase)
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
    const char* const bits[] = {"cat", "Cat", "concat", " ", ",", "\n", "x", "\xE9", "catcat", "(cat)", "\t"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int parts = 200 + static_cast<int>(random() % 800);
        for (int i = 0; i < parts; ++i) {
            // Now and then a long run without a line feed.
            if (random() % 40 == 0)
                text += std::string(200 + random() % 400, 'y');
            text += bits[random() % (sizeof bits / sizeof bits[0])];
        }
        for (const TextRules rules : {TextRules{true, false}, TextRules{true, true}, TextRules{false, true}}) {
            const std::string target = rules.FoldCase ? "CAT" : "cat";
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
        for (const TextRules rules : {TextRules{true, false}, TextRules{true, true}}) {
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

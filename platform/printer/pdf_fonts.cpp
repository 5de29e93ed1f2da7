#include "platform/printer/pdf_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kernel/display_text.h"
#include "platform/printer/print_libraries.h"
#include "platform/text_case.h"
#include "platform/user/code_pages.h"

namespace platform::printer {

namespace {

constexpr int kLargestSize = 0x7FFF;

// Face names of the system this layer stands in for, and the face each one
// was: the machine has none of them by that name.
struct KnownFace {
    const char* name;
    GenericFace face;
};

constexpr KnownFace kKnownFaces[] = {
    {"Helv", GenericFace::Sans},
    {"Helvetica", GenericFace::Sans},
    {"Arial", GenericFace::Sans},
    {"MS Sans Serif", GenericFace::Sans},
    {"System", GenericFace::Sans},
    {"Courier", GenericFace::Monospace},
    {"Courier New", GenericFace::Monospace},
    {"Fixedsys", GenericFace::Monospace},
    {"Terminal", GenericFace::Monospace},
    {"Line Printer", GenericFace::Monospace},
    {"Tms Rmn", GenericFace::Serif},
    {"Times", GenericFace::Serif},
    {"Times New Roman", GenericFace::Serif},
    {"MS Serif", GenericFace::Serif},
};

const char* fontconfigName(GenericFace face) {
    switch (face) {
    case GenericFace::Serif: return "serif";
    case GenericFace::Monospace: return "monospace";
    case GenericFace::Sans: break;
    }
    return "sans-serif";
}

std::string faceNameOf(const LOGFONT& request) {
    return std::string(request.lfFaceName, strnlen(request.lfFaceName, LF_FACESIZE));
}

const KnownFace* knownFace(std::string_view name) {
    for (const KnownFace& known : kKnownFaces)
        if (text::equalsNoCase(name, known.name))
            return &known;
    return nullptr;
}

// The pattern fontconfig matches: the face asked for when the machine may
// have it, then the generic face, then what the weight, slant and spacing
// ask.
FcPattern* patternFor(const LOGFONT& request) {
    FcPattern* pattern = libraries().FcPatternCreate();
    std::string face = faceNameOf(request);
    GenericFace generic = genericFaceFor(request);
    if (!face.empty() && !knownFace(face))
        libraries().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    libraries().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fontconfigName(generic)));
    int weight = request.lfWeight <= 0 ? FW_NORMAL : std::min(request.lfWeight, 1000);
    libraries().FcPatternAddInteger(pattern, FC_WEIGHT, libraries().FcWeightFromOpenType(weight));
    libraries().FcPatternAddInteger(pattern, FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (generic == GenericFace::Monospace)
        libraries().FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    libraries().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    libraries().FcDefaultSubstitute(pattern);
    return pattern;
}

// The pattern of a face with a glyph for `c`, in the weight and slant asked.
FcPattern* fallbackPattern(char32_t c, GenericFace generic, int weight, bool italic) {
    FcPattern* pattern = libraries().FcPatternCreate();
    libraries().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fontconfigName(generic)));
    libraries().FcPatternAddInteger(pattern, FC_WEIGHT, libraries().FcWeightFromOpenType(weight));
    libraries().FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcCharSet* wanted = libraries().FcCharSetCreate();
    libraries().FcCharSetAddChar(wanted, c);
    libraries().FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    libraries().FcCharSetDestroy(wanted);
    libraries().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    libraries().FcDefaultSubstitute(pattern);
    return pattern;
}

cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, double sx, double sy) {
    cairo_matrix_t fontMatrix, identity;
    libraries().cairo_matrix_init_scale(&fontMatrix, sx, sy);
    libraries().cairo_matrix_init_identity(&identity);
    // Metrics that do not depend on where the page is shown.
    cairo_font_options_t* options = libraries().cairo_font_options_create();
    libraries().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    libraries().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_scaled_font_t* scaled = libraries().cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    libraries().cairo_font_options_destroy(options);
    return scaled;
}

unsigned long glyphOf(cairo_scaled_font_t* scaled, const std::string& utf8, double* advance) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    *advance = 0;
    unsigned long index = 0;
    if (libraries().cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                                     &count, nullptr, nullptr, nullptr)
            == CAIRO_STATUS_SUCCESS
        && count > 0) {
        index = glyphs[0].index;
        cairo_text_extents_t extents;
        libraries().cairo_scaled_font_glyph_extents(scaled, glyphs, 1, &extents);
        *advance = extents.x_advance;
    }
    libraries().cairo_glyph_free(glyphs);
    return index;
}

double averageLowercase(cairo_scaled_font_t* scaled) {
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        double advance = 0;
        glyphOf(scaled, std::string(1, c), &advance);
        sum += advance;
    }
    return sum / 26;
}

}  // namespace

GenericFace genericFaceFor(const LOGFONT& request) {
    if (const KnownFace* known = knownFace(faceNameOf(request)))
        return known->face;
    BYTE pitch = request.lfPitchAndFamily & 0x03;
    BYTE family = request.lfPitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || family == FF_MODERN)
        return GenericFace::Monospace;
    if (family == FF_ROMAN)
        return GenericFace::Serif;
    return GenericFace::Sans;
}

std::shared_ptr<PdfFont> PdfFont::realize(const LOGFONT& request, int dpi) {
    if (!printLibrariesOpen())
        return nullptr;
    FcPattern* pattern = patternFor(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = libraries().FcFontMatch(nullptr, pattern, &result);
    libraries().FcPatternDestroy(pattern);
    if (!match)
        return nullptr;

    std::shared_ptr<PdfFont> font(new PdfFont);
    FcChar8* family = nullptr;
    if (libraries().FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        font->m_family = reinterpret_cast<const char*>(family);
    int spacing = FC_PROPORTIONAL, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    libraries().FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    libraries().FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    libraries().FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    cairo_font_face_t* face = libraries().cairo_ft_font_face_create_for_pattern(match);
    libraries().FcPatternDestroy(match);

    // The font's proportions, from a large size.
    constexpr double kProbe = 1000;
    cairo_scaled_font_t* probe = scaledFont(face, kProbe, kProbe);
    cairo_font_extents_t extents;
    libraries().cairo_scaled_font_extents(probe, &extents);
    double cell = std::max(1.0, extents.ascent + extents.descent);
    // Sizes as a 16-bit GDI took them; a request beyond them gets the
    // largest there is.
    int height = std::clamp(request.lfHeight, -kLargestSize, kLargestSize);
    int width = std::clamp(request.lfWidth, 0, kLargestSize);
    double em = height > 0 ? height * kProbe / cell : height < 0 ? -height : dpi / 6.0;  // 12 points
    double sx = em;
    if (width > 0) {
        double natural = averageLowercase(probe) * em / kProbe;
        if (natural > 0)
            sx = em * width / natural;
    }
    libraries().cairo_scaled_font_destroy(probe);
    font->m_scaled = scaledFont(face, sx, em);
    libraries().cairo_font_face_destroy(face);
    font->m_em = em;
    font->m_sx = sx;
    font->m_fixed = spacing == FC_MONO || spacing == FC_CHARCELL;
    font->m_oemOrSymbol = request.lfCharSet == OEM_CHARSET || request.lfCharSet == SYMBOL_CHARSET;
    font->m_weight = request.lfWeight <= 0 ? FW_NORMAL : std::min(request.lfWeight, 1000);
    font->m_italic = request.lfItalic != 0;
    font->m_generic = genericFaceFor(request);
    font->m_underline = request.lfUnderline != 0;
    font->m_strikeOut = request.lfStrikeOut != 0;

    bool oem = request.lfCharSet == OEM_CHARSET;
    for (int byte = 0; byte < 256; ++byte) {
        auto b = static_cast<std::uint8_t>(byte);
        char32_t c = user::unicodeOf(b, oem ? user::CodePage::Oem : user::CodePage::Ansi);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0)
            c = ' ';
        user::appendUtf8(font->m_utf8[byte], c);
        double advance = 0;
        font->m_glyph[byte] = glyphOf(font->m_scaled, font->m_utf8[byte], &advance);
        font->m_advance[byte] = static_cast<int>(std::lround(advance));
    }

    double scale = em / kProbe;
    TEXTMETRIC& tm = font->m_metrics;
    tm.tmAscent = static_cast<int>(std::lround(extents.ascent * scale));
    tm.tmDescent = static_cast<int>(std::lround(extents.descent * scale));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - static_cast<int>(std::lround(em)));
    tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(extents.height * scale)) - tm.tmHeight);
    int sum = 0;
    for (char c = 'a'; c <= 'z'; ++c)
        sum += font->m_advance[static_cast<std::uint8_t>(c)];
    tm.tmAveCharWidth = (sum + 13) / 26;
    tm.tmMaxCharWidth = *std::max_element(font->m_advance.begin() + 0x20, font->m_advance.end());
    tm.tmWeight = libraries().FcWeightToOpenType(weight);
    tm.tmItalic = slant != FC_SLANT_ROMAN ? 1 : 0;
    tm.tmUnderlined = font->m_underline ? 1 : 0;
    tm.tmStruckOut = font->m_strikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    bool fixed = spacing == FC_MONO || spacing == FC_CHARCELL;
    BYTE familyBits = 0;
    switch (genericFaceFor(request)) {
    case GenericFace::Sans: familyBits = FF_SWISS; break;
    case GenericFace::Serif: familyBits = FF_ROMAN; break;
    case GenericFace::Monospace: familyBits = FF_MODERN; break;
    }
    tm.tmPitchAndFamily = static_cast<BYTE>(familyBits | TMPF_VECTOR | TMPF_DEVICE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = oem ? OEM_CHARSET : request.lfCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
    tm.tmDigitizedAspectX = dpi;
    tm.tmDigitizedAspectY = dpi;
    return font;
}

PdfFont::~PdfFont() {
    for (auto& [file, scaled] : m_fallbackFaces)
        libraries().cairo_scaled_font_destroy(scaled);
    if (m_scaled)
        libraries().cairo_scaled_font_destroy(m_scaled);
}

bool PdfFont::utf8Text() const { return kernel::utf8Text() && !m_oemOrSymbol; }

cairo_scaled_font_t* PdfFont::fallbackFor(char32_t c) const {
    auto known = m_fallbackOf.find(c);
    if (known != m_fallbackOf.end())
        return known->second;
    cairo_scaled_font_t* found = nullptr;
    FcPattern* pattern = fallbackPattern(c, m_generic, m_weight, m_italic);
    FcResult result = FcResultNoMatch;
    FcPattern* match = libraries().FcFontMatch(nullptr, pattern, &result);
    libraries().FcPatternDestroy(pattern);
    if (match) {
        FcChar8* file = nullptr;
        libraries().FcPatternGetString(match, FC_FILE, 0, &file);
        std::string key = file ? reinterpret_cast<const char*>(file) : "";
        auto face = m_fallbackFaces.find(key);
        if (face == m_fallbackFaces.end()) {
            cairo_font_face_t* created = libraries().cairo_ft_font_face_create_for_pattern(match);
            face = m_fallbackFaces.emplace(key, scaledFont(created, m_sx, m_em)).first;
            libraries().cairo_font_face_destroy(created);
        }
        libraries().FcPatternDestroy(match);
        std::string utf8;
        user::appendUtf8(utf8, c);
        double advance = 0;
        if (glyphOf(face->second, utf8, &advance) != 0)
            found = face->second;
    }
    m_fallbackOf[c] = found;
    return found;
}

cairo_scaled_font_t* PdfFont::faceFor(char32_t c, unsigned long* glyph, double* advance) const {
    std::string utf8;
    user::appendUtf8(utf8, c);
    *glyph = glyphOf(m_scaled, utf8, advance);
    if (*glyph != 0)
        return m_scaled;
    if (cairo_scaled_font_t* fallback = fallbackFor(c)) {
        *glyph = glyphOf(fallback, utf8, advance);
        return fallback;
    }
    return m_scaled;  // its missing-glyph box
}

void PdfFont::addPiece(const kernel::TextPiece& piece, int x, std::vector<Cluster>& out, int* pen) const {
    const int cellWidth = m_advance[' '];
    auto asciiCluster = [&](std::string_view ascii) {
        Cluster cluster{m_scaled, std::string(ascii), {}};
        for (char c : ascii) {
            auto byte = static_cast<std::uint8_t>(c);
            cluster.glyphs.push_back({m_glyph[byte], static_cast<double>(x + *pen), 0});
            *pen += m_advance[byte];
        }
        out.push_back(std::move(cluster));
    };
    switch (piece.kind) {
    case kernel::TextPiece::Kind::Blank: asciiCluster(" "); return;
    case kernel::TextPiece::Kind::Escaped: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", piece.escapedByte);
        asciiCluster(escaped);
        return;
    }
    case kernel::TextPiece::Kind::Character: break;
    }
    Cluster cluster;
    unsigned long glyph = 0;
    double baseAdvance = 0;
    cluster.font = faceFor(piece.base, &glyph, &baseAdvance);
    const double left = x + *pen;
    cluster.glyphs.push_back({glyph, left, 0});
    user::appendUtf8(cluster.utf8, piece.base);
    // A mark ends where its character ends, which puts a mark of no advance
    // and one of a whole cell over the character alike.
    for (char32_t mark : piece.marks) {
        if (mark == 0)
            break;
        std::string utf8;
        user::appendUtf8(utf8, mark);
        double markAdvance = 0;
        unsigned long markGlyph = glyphOf(cluster.font, utf8, &markAdvance);
        cluster.glyphs.push_back({markGlyph, left + baseAdvance - markAdvance, 0});
        cluster.utf8 += utf8;
    }
    *pen += m_fixed ? piece.cells * cellWidth : static_cast<int>(std::lround(baseAdvance));
    out.push_back(std::move(cluster));
}

std::vector<PdfFont::Cluster> PdfFont::layoutUtf8(std::string_view text, int x, int* pen) const {
    std::vector<Cluster> clusters;
    *pen = 0;
    for (std::size_t at = 0; at < text.size();) {
        const kernel::TextPiece piece = kernel::utf8PieceAt(text, at);
        addPiece(piece, x, clusters, pen);
        at += piece.length;
    }
    return clusters;
}

int PdfFont::width(std::string_view text) const {
    if (utf8Text()) {
        int pen = 0;
        layoutUtf8(text, 0, &pen);
        return pen;
    }
    int sum = 0;
    for (char c : text)
        sum += m_advance[static_cast<std::uint8_t>(c)];
    return sum;
}

void PdfFont::draw(cairo_t* cr, int x, int y, std::string_view text) const {
    if (text.empty())
        return;
    double baseline = y + m_metrics.tmAscent;
    std::vector<Cluster> clusters;
    int pen = 0;
    if (utf8Text()) {
        clusters = layoutUtf8(text, x, &pen);
    } else {
        for (char c : text) {
            auto byte = static_cast<std::uint8_t>(c);
            clusters.push_back({m_scaled, m_utf8[byte], {{m_glyph[byte], static_cast<double>(x + pen), 0}}});
            pen += m_advance[byte];
        }
    }
    // One call for each run of clusters from the same face.
    for (std::size_t first = 0; first < clusters.size();) {
        std::size_t end = first;
        std::string utf8;
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> runClusters;
        for (; end < clusters.size() && clusters[end].font == clusters[first].font; ++end) {
            const Cluster& cluster = clusters[end];
            utf8 += cluster.utf8;
            for (cairo_glyph_t glyph : cluster.glyphs)
                glyphs.push_back({glyph.index, glyph.x, baseline});
            runClusters.push_back({static_cast<int>(cluster.utf8.size()), static_cast<int>(cluster.glyphs.size())});
        }
        libraries().cairo_set_scaled_font(cr, clusters[first].font);
        libraries().cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                                           static_cast<int>(glyphs.size()), runClusters.data(),
                                           static_cast<int>(runClusters.size()), cairo_text_cluster_flags_t(0));
        first = end;
    }
    drawLines(cr, x, x + pen, baseline);
}

void PdfFont::drawLines(cairo_t* cr, int x, int end, double baseline) const {
    double thickness = std::max(1.0, m_em / 14);
    auto line = [&](double at) {
        libraries().cairo_rectangle(cr, x, at - thickness / 2, end - x, thickness);
        libraries().cairo_fill(cr);
    };
    if (m_underline)
        line(baseline + m_metrics.tmDescent / 2.0);
    if (m_strikeOut)
        line(baseline - m_metrics.tmAscent / 3.0);
}

}  // namespace platform::printer

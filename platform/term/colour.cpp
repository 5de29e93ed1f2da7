#include "platform/term/colour.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::term {

namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// xterm's defaults for the basic colours, which most terminals keep close to.
constexpr std::array<Rgb, 8> kBasic = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
}};

int distance(Rgb a, int r, int g, int b) {
    // Weighted for the eye's sensitivity: green most, blue least.
    int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int nearestCubeIndex(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value))
            best = i;
    return best;
}

}  // namespace

ColourDepth colourDepthFor(const char* colorTerm, int terminfoColours) {
    if (colorTerm && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        return ColourDepth::Direct;
    if (terminfoColours >= 256)
        return ColourDepth::Palette256;
    return ColourDepth::Basic8;
}

int nearestPaletteColour(Rgb colour) {
    int ri = nearestCubeIndex(colour.r), gi = nearestCubeIndex(colour.g), bi = nearestCubeIndex(colour.b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cubeDistance = distance(colour, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);

    int average = (colour.r + colour.g + colour.b) / 3;
    int greyIndex = average < 8 ? 0 : std::min(23, (average - 8 + 5) / 10);
    int greyLevel = 8 + 10 * greyIndex;
    int greyDistance = distance(colour, greyLevel, greyLevel, greyLevel);
    return greyDistance < cubeDistance ? 232 + greyIndex : cube;
}

int nearestBasicColour(Rgb colour) {
    // Greys go to black or white by their lightness, so that grey text on a
    // light grey face (a disabled control) stays readable.
    int high = std::max({colour.r, colour.g, colour.b}), low = std::min({colour.r, colour.g, colour.b});
    if (high - low < 32)
        return (colour.r + colour.g + colour.b) / 3 >= 160 ? 7 : 0;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 8; ++i) {
        int d = distance(colour, kBasic[i].r, kBasic[i].g, kBasic[i].b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void appendColourParameters(std::string& out, ColourDepth depth, Rgb colour, Layer layer) {
    bool fg = layer == Layer::Foreground;
    switch (depth) {
    case ColourDepth::Direct:
        out += fg ? ";38;2;" : ";48;2;";
        out += std::to_string(colour.r) + ';' + std::to_string(colour.g) + ';' + std::to_string(colour.b);
        break;
    case ColourDepth::Palette256:
        out += fg ? ";38;5;" : ";48;5;";
        out += std::to_string(nearestPaletteColour(colour));
        break;
    case ColourDepth::Basic8:
        out += ';';
        out += std::to_string((fg ? 30 : 40) + nearestBasicColour(colour));
        break;
    }
}

}  // namespace platform::term

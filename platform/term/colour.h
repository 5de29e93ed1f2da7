// The programs paint in 24-bit colour; a terminal shows what it can: the
// colour itself where it says so (COLORTERM truecolor or 24bit), else the
// nearest of the 256-colour palette, else of the eight basic colours.
#pragma once

#include "platform/user/front_end.h"

#include <string>

namespace platform::term {

enum class ColourDepth { Basic8, Palette256, Direct };

// colorTerm is $COLORTERM (may be null); terminfoColours the "colors" count.
ColourDepth colourDepthFor(const char* colorTerm, int terminfoColours);

// The nearest entry of the 6x6x6 cube and grey ramp (16-255). The first 16
// entries are left out: people retheme them, so their colour is unknown.
int nearestPaletteColour(Rgb colour);

// The nearest of black, red, green, yellow, blue, magenta, cyan and white (0-7).
int nearestBasicColour(Rgb colour);

enum class Layer { Foreground, Background };

// Appends the SGR parameters (";38;2;r;g;b" and the like, each with its
// leading semicolon) that select the colour for the layer.
void appendColourParameters(std::string& out, ColourDepth depth, Rgb colour, Layer layer);

}  // namespace platform::term

// Compares two Windows icon files of 32-bit pictures as pictures rather than as bytes. The icon
// is drawn with Qt, whose rasteriser takes other vector paths on other processors and may round
// an antialiased edge or a step of a gradient differently; a fresh drawing of an unchanged icon
// then differs from the committed file in a few values by a little. Everything but the colour
// and alpha values must be equal byte for byte; each value as it shows (a colour weighted by its
// alpha) may differ by kChannelTolerance, and a picture's values by kMeanTolerance on average,
// so that a change of colour or shape that one can see still shows.
#pragma once

#include <string>
#include <string_view>

namespace ravelin::app {

inline constexpr int kChannelTolerance = 32;
inline constexpr double kMeanTolerance = 1.0;

// What differs first between the two files beyond the tolerances; empty when they are alike.
std::string IcoDifference(std::string_view expected, std::string_view actual);

}  // namespace ravelin::app

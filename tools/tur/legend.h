// The strip along the bottom of a run's picture that says what it shows, so the PNG reads on its
// own: a swatch of each colour in it with what it stands for, and the scales of its rows and
// columns, in a small font of its own.
#pragma once

#include <cstdint>

#include "tools/tur/picture.h"

namespace orv::tur {

// Adds the legend below the diagram: "blank" and "head" and each symbol the picture shows (a
// symbol outside printable ASCII by its code, "x9B"), each after a swatch of its colour, then
// "1 row = N steps" (and how many pixels tall, where more than one) and "1 cell = W px, cells
// A..B". The text is black on white, each pixel of the font two pixels square; the entries wrap
// to the picture's width, and a picture narrower than an entry is widened with blank on its right.
void AddLegend(Picture& picture, uint64_t stepsPerRow);

}  // namespace orv::tur

#pragma once
// A control's place in twips, relative to its container. Any thread.
#include <cstdint>

namespace sr::mainwindow {

struct TwipRect {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::int32_t right() const { return left + width; }
    std::int32_t bottom() const { return top + height; }
    bool operator==(const TwipRect&) const = default;
};

// Where the grid sits vertically in its frame when the rows leave a remainder.
enum class GridAnchor { Middle, Top, Bottom };

// Nearest whole number, halves to the even neighbour.
std::int32_t RoundEven(double value);
// Rounded down to a multiple of `step` (15 twips unless the screen says otherwise).
std::int32_t SnapDown(double value, std::int32_t step = 15);

} // namespace sr::mainwindow

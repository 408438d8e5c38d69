#include "mainwindow/grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace sr::mainwindow {

std::int32_t RoundEven(double value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::int32_t SnapDown(double value, std::int32_t step) {
    if (step <= 0)
        return 0;
    return static_cast<std::int32_t>(std::floor(value / step)) * step;
}

GridGeometry ComputeGrid(const GridInput& in) {
    GridGeometry g;
    g.gap = in.gap;
    g.cols = std::max(in.cols, 1);
    const std::int32_t rows = std::max(in.rows, 1);
    const double freeW = in.frameWidth - double(g.cols + 1) * g.gap;
    const double freeH = in.frameHeight - double(rows + 1) * g.gap;

    g.buttonWidth = SnapDown(RoundEven(freeW / g.cols));
    // At densities other than 15 twips a pixel the frame need not be a multiple of 15 and a remainder can
    // fall a little outside its byte range; it is held within it instead of failing the pass.
    g.remainderX = std::clamp(RoundEven(freeW - double(g.cols) * g.buttonWidth), 0, 255);
    g.offsetX = SnapDown(RoundEven(g.remainderX / 2.0));

    g.buttonHeight = SnapDown(RoundEven(freeH / rows));
    g.remainderY = std::clamp(RoundEven(freeH - double(rows) * g.buttonHeight), 0, 255);
    g.offsetY = SnapDown(RoundEven(g.remainderY / 2.0));
    if (in.anchor == GridAnchor::Top)
        g.offsetY = 0;
    else if (in.anchor == GridAnchor::Bottom)
        g.offsetY = g.remainderY;

    // The minimums do not recompute the offsets: a frame too small lets the grid run past its edge.
    g.buttonWidth = std::max(g.buttonWidth, kMinButtonWidth);
    g.buttonHeight = std::max(g.buttonHeight, kMinButtonHeight);
    g.remLevWidth = g.buttonWidth - 60;
    return g;
}

TwipRect GridGeometry::cell(int slot) const {
    const int column = slot % cols;
    const int row = slot / cols;
    return {(gap + buttonWidth) * column + gap + offsetX, (gap + buttonHeight) * row + gap + offsetY,
            buttonWidth, buttonHeight};
}

} // namespace sr::mainwindow

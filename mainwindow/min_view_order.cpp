/*
 * Maps places along the element row to slots and gaps, and converts order texts and masks to lists
 * of element bits. Nothing is stored between calls: MVPointerX yields the place MVGapAt takes, and
 * that gap feeds MVMarkerWanted and MVDropOrder.
 */
#include "mainwindow/min_view_order.h"

#include <algorithm>
#include <cmath>

#include "core/vb_strings.h"

namespace sr::mainwindow {

int MVSlotOfLeft(double left) {
    for (std::size_t k = 0; k < kMVSlotLefts.size(); ++k)
        if (left == kMVSlotLefts[k])
            return int(k) + 1;
    return 0;
}

int MVPointerX(double xInButton, int dragLeft) {
    return int(std::nearbyint(xInButton + dragLeft + 15));
}

std::optional<int> MVGapAt(int x) {
    if (x >= 0 && x < 360)
        return 1;
    // Both ends of a range are exclusive and the stretches between ranges belong to no gap: x =
    // 700 gives gap 2, while 400 and 630 give none.
    static constexpr int kRanges[7][2] = {{630, 1200},  {1470, 2040}, {2310, 2880}, {3150, 3720},
                                          {3990, 4560}, {4830, 5400}, {5670, 6240}};
    for (int g = 0; g < 7; ++g)
        if (x > kRanges[g][0] && x < kRanges[g][1])
            return g + 2;
    if (x > 6600)
        return 9;
    return std::nullopt;
}

bool MVMarkerWanted(int gap, int dragFromPos) {
    // Gap n lies just before slot n, so a drop into either of these gaps would leave the order as
    // it was.
    return gap != dragFromPos && gap != dragFromPos + 1;
}

std::vector<int> MVOrderBits(const std::string& order) {
    std::vector<int> bits;
    for (const std::string& part : Split(order, ",")) {
        const std::string t = Trim(part);
        const auto it =
            std::find_if(kMVBits.begin(), kMVBits.end(), [&](int b) { return std::to_string(b) == t; });
        if (it == kMVBits.end())
            break;
        bits.push_back(*it);
    }
    return bits;
}

std::string MVDropOrder(const std::string& order, int element, int fromPos, int gap) {
    const std::vector<std::string> p = Split(order, ",");
    if (p.size() < 8)
        return {};
    std::string out;
    auto add = [&](const std::string& v) { out += (out.empty() ? "" : ",") + v; };
    // Runs to 9 so that gap 9 can append after the last slot. Moving element 1 from slot 1 to gap
    // 3 turns 1,2,4,8 at the start into 2,1,4,8.
    for (int a = 1; a <= 9; ++a) {
        if (a == gap)
            add(std::to_string(element));
        if (a <= 8 && a != fromPos)
            add(p[std::size_t(a - 1)]);
    }
    return out;
}

std::vector<int> MVHiddenBits(int mask) {
    std::vector<int> out;
    if (mask <= 0)
        return out;
    // Subtracts greedily from 128 down: mask 5 gives 4, then 1.
    for (auto it = kMVBits.rbegin(); it != kMVBits.rend(); ++it)
        if (*it <= mask) {
            out.push_back(*it);
            mask -= *it;
        }
    return out;
}

} // namespace sr::mainwindow

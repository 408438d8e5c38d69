/*
 * Computes the places and widths of the minimal strip from the window width and the user's element
 * choices. ComputeMinimalStrip fixes the right end first, then drops optional elements until the
 * palette list is wide enough, and finally lays out the rest from left to right in the user's
 * order. The widths it reserves while dropping are the same ones it places with, so both passes
 * must use the same 120 twip spacing. StripWantedMask and StripHiddenList derive two related
 * inputs from one stored mask.
 */
#include "mainwindow/minimal_strip.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {
namespace {

// The index found here also addresses elementWidths; callers must rule out -1 before using it as
// one.
int position(int bit) {
    for (std::size_t i = 0; i < kStripBits.size(); ++i)
        if (kStripBits[i] == bit)
            return int(i);
    return -1;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Beyond its own bit, 2 needs 1 to be wanted, 64 needs input enabled, and 128 needs both input
// enabled and 64 wanted.
bool conditionHolds(int bit, const StripInput& in) {
    const bool wanted = (in.wantedMask & bit) != 0;
    if (!wanted)
        return false;
    switch (bit) {
    case 2:
        return (in.wantedMask & 1) != 0;
    case 64:
        return in.inputEnabled;
    case 128:
        return in.inputEnabled && (in.wantedMask & 64) != 0;
    default:
        return true;
    }
}

} // namespace

const char* StripElementControl(int bit) {
    switch (bit) {
    case 1:
        return "ckTmAnn";
    case 2:
        return "b_tmAnJin";
    case 4:
        return "ckPlayStream";
    case 8:
        return "ckAutoRep";
    case 16:
        return "ckTouch";
    case 32:
        return "ckAutoMix";
    case 64:
        return "btMicPush";
    case 128:
        return "btMicTO";
    default:
        return "";
    }
}

const char* StripElementGlyph(int bit) {
    switch (bit) {
    case 1:
        return "c";
    case 2:
        return "d";
    case 4:
        return "z";
    case 8:
        return "r";
    case 16:
        return "v";
    case 32:
        return "a";
    case 64:
        return "i";
    case 128:
        return "u";
    default:
        return "";
    }
}

StripLayout ComputeMinimalStrip(const StripInput& in) {
    StripLayout r;
    r.width = std::max(in.clientWidth - 240, 0);
    const std::int32_t s = r.width;
    // The width steps up at the threshold: 750 just below 21675, about 975 (4.5 percent) at it.
    r.buttonWidth = s < 21675 ? 750 : RoundEven(s * 0.045);
    const std::int32_t w = r.buttonWidth;
    for (std::size_t i = 0; i < kStripBits.size(); ++i)
        r.elementWidths[i] = kStripBits[i] == 64 ? 2 * w : w;

    // Placed from the right edge inwards: a width of 20000 gives Exit 19130, stop 18260 and
    // display 14210.
    r.exitLeft = s - 750 - 120;
    r.stopLeft = r.exitLeft - 750 - 120;
    r.displayLeft = r.stopLeft - kStripDisplayWidth - 120;

    std::vector<int> candidates;
    for (int bit : kStripBits)
        if (conditionHolds(bit, in))
            candidates.push_back(bit);
    std::int64_t free = 0;
    // Each pass drops at most one element and measures again. With a width of 18000, no search and
    // all eight elements, need is 16350 and free 1650; dropping 2 gives 2520, still short, and
    // dropping 1 gives 3390, which ends the loop.
    for (;;) {
        std::int64_t need = 750 + w + w + kStripDisplayWidth + 750 + 750 + 960;
        if (in.displayJingleSearch)
            need += w + 120;
        for (int bit : candidates)
            need += r.elementWidths[std::size_t(position(bit))] + 120;
        free = s - need;
        if (free >= 2550 || candidates.empty())
            break;
        // This is the order of sacrifice. 2 goes before 1 and 128 before 64, so a dependent
        // element never outlives the one it needs.
        for (int bit : {2, 1, 4, 8, 16, 32, 128, 64}) {
            auto it = std::find(candidates.begin(), candidates.end(), bit);
            if (it != candidates.end()) {
                candidates.erase(it);
                break;
            }
        }
    }
    // Near the minimum width at high densities nothing fits: the list shrinks to nothing instead of failing.
    r.paletteListWidth = std::max(SnapDown(double(free), std::max(in.twipsPerPixel, 1)), 0);

    r.upLeft = kStripPaletteListLeft + r.paletteListWidth + 120;
    r.dnLeft = r.upLeft + w + 120;
    // From here x is the left edge of the next free place; search, when shown, and then each
    // placed element push it on.
    std::int32_t x = r.dnLeft + w + 120;
    r.searchVisible = in.displayJingleSearch;
    if (r.searchVisible) {
        r.searchLeft = x;
        x = r.searchLeft + w + 120;
    }

    std::vector<std::string> hidden;
    for (const std::string& h : in.hiddenList)
        hidden.push_back(trim(h));
    std::string item;
    std::vector<std::string> items;
    // Goes one step past the end so that the last item, which no comma follows, is stored too. An
    // empty order yields one empty item, which is passed over below.
    for (std::size_t i = 0; i <= in.order.size(); ++i) {
        if (i == in.order.size() || in.order[i] == ',') {
            items.push_back(trim(item));
            item.clear();
        } else {
            item += in.order[i];
        }
    }
    for (const std::string& it : items) {
        // Compared as trimmed text, and the hidden list counts only while the mask is above 0.
        if (in.hideMask > 0 && std::find(hidden.begin(), hidden.end(), it) != hidden.end())
            continue;
        // Items that are not whole numbers name no element and are passed over.
        if (it.empty() || it.find_first_not_of("0123456789") != std::string::npos || it.size() > 4)
            continue;
        const int bit = std::stoi(it);
        const int pos = position(bit);
        // An element dropped for lack of width is no longer a candidate, so naming it in the order
        // does not bring it back.
        if (pos < 0 || std::find(candidates.begin(), candidates.end(), bit) == candidates.end())
            continue;
        r.shown.push_back({bit, x, r.elementWidths[std::size_t(pos)]});
        x += r.elementWidths[std::size_t(pos)] + 120;
    }
    r.micLedVisible =
        std::any_of(r.shown.begin(), r.shown.end(), [](const StripElement& e) { return e.bit == 64; });
    r.height = kStripButtonHeight + 240;
    return r;
}

int StripWantedMask(std::int32_t hideMask) {
    // Hide mask 3 gives 0xFC: all eight elements except 1 and 2.
    return hideMask > 0 ? (0xFF & ~hideMask) : 0xFF;
}

std::vector<std::string> StripHiddenList(std::int32_t hideMask) {
    std::vector<std::string> list;
    if (hideMask <= 0)
        return list;
    // Walks the bits downwards, so mask 5 gives "4", then "1".
    for (int i = int(kStripBits.size()) - 1; i >= 0; --i)
        if (hideMask & kStripBits[std::size_t(i)])
            list.push_back(std::to_string(kStripBits[std::size_t(i)]));
    return list;
}

} // namespace sr::mainwindow

#pragma once
// The minimal-view element editor's arithmetic: the eight slots and nine insertion gaps of its button
// row, which gap a drag points at, the order a drop makes, and the hidden mask and list. Twips; pure,
// any thread.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sr::mainwindow {

inline constexpr std::array<int, 8> kMVBits = {1, 2, 4, 8, 16, 32, 64, 128};
inline constexpr std::array<double, 8> kMVSlotLefts = {120, 960, 1800, 2640, 3480, 4320, 5160, 6000};
inline constexpr std::array<double, 9> kMVGapLefts = {60, 915, 1755, 2595, 3435, 4275, 5115, 5955, 6795};
inline constexpr double kMVMarkerParked = 2040; // the drop marker's top while no drop is pending
inline constexpr const char* kMVDefaultOrder = "1,2,4,8,16,32,64,128";

// Slot position 1 to 8 of a button's left edge, 0 on none.
int MVSlotOfLeft(double left);
// The pointer's place along the row: x within the pressed button plus its left edge at the press.
int MVPointerX(double xInButton, int dragLeft);
// The insertion gap 1 to 9 under the row place x, none between the ranges.
std::optional<int> MVGapAt(int x);
// A marker shows for a gap other than those on either side of the pressed button's own slot.
bool MVMarkerWanted(int gap, int dragFromPos);
// The order after dropping `element` (standing at slot `fromPos`) into `gap`; `order` holds the bits of
// slots 1 to 8. Empty when the order has fewer than eight parts.
std::string MVDropOrder(const std::string& order, int element, int fromPos, int gap);
// The bits of an order text, in order, up to the first part that is no element bit.
std::vector<int> MVOrderBits(const std::string& order);
// The hidden bits of a mask, largest first (a mask of 0 or less: none).
std::vector<int> MVHiddenBits(int mask);

} // namespace sr::mainwindow

#pragma once
// Where the main window comes back at start and the window system's minimum size for resizable windows.
#include <vector>

class QWidget;

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::mainwindow {

struct PlaceArea {
    double left = 0, top = 0, width = 0, height = 0; // twips
};

struct RestoredPlace {
    double left = 0, top = 0, width = 0, height = 0; // twips, the outer rectangle
};

// The normal window's rectangle from the stored size and the position relative to the monitor origin.
// A single screen pulls a window lost above or to the left back to its edge; a window that keeps less than
// 600 twips inside every screen's available area goes to the top left of `primary`.
RestoredPlace RestoredWindowPlace(double winWidth, double winHeight, double posLeft, double posTop,
                                  double originLeft, double originTop, int monitorCount,
                                  const std::vector<PlaceArea>& available, const PlaceArea& primary);

// The main window's smallest size while the user drags its border, in pixels.
inline constexpr int MainMinWidth = 790;
inline constexpr int MainMinHeight = 590;

// Gives a window a minimum size; a second call for the same window keeps the first sizes.
void SetMinSize(QWidget* window, int minWidth, int minHeight);
// Gives the window back the minimum size it had before; nothing for a window never given one.
void RemoveMinSize(QWidget* window);

// Places the main window as it was left (normal state only) and gives it its minimum size.
void RestoreMainWindowPlace(QWidget* window, const config::Settings& s, const config::RunState& run);

// Once the window manager has framed the shown window, takes the frame off the client size, so the outer
// size is the stored one and a restart does not grow the window by its frame.
void KeepOuterSizeOnceFramed(QWidget* window, const config::Settings& s, const config::RunState& run);

} // namespace sr::mainwindow

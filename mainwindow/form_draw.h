#pragma once
// The layout pass of the main window: every control placed again from the window's client size and the
// view settings. "init" also moves controls between containers, sets fonts and glyphs and shows or hides
// whole groups; any other text is a plain relayout. The panel, tab, minimal-view and level-meter stages
// are plugged in as hooks by their owners; without them the grid takes the window's width.
// UI thread only; the pass pumps events once, as its last step.
#include <functional>
#include <string>

namespace sr::mainwindow {

void FormDraw(const std::string& drawtype);
// Heights and rows of the hot-jingle buttons and the height of their frame.
void HotJinglesDraw();
// Vertical places, colours and visibility of the LEDs, bars and badges: -1 every slot in use, else one.
void TopLeds(int btn);

// The stages other parts of the window own, in the order the pass calls them.
struct LayoutStages {
    std::function<void(const std::string& drawtype)> minimalStrip; // the strip of the minimal view
    std::function<void(const std::string& drawtype)>
        normalPanel; // panel, tabs, microphone frame, TmAnnFormat
    std::function<void(int tab)> TabDraw;
    std::function<void()> PlayModeIcons;
    // The meters and the jingle frame's left and width by VUPos; may set the grid anchor and, for the
    // positions at the top and bottom, stack the frames itself.
    std::function<void(const std::string& drawtype)> meters;
    std::function<void()> DrawDisplay;
    // The settings dialog's wait state after a grid change ends (unless it resets the grid).
    std::function<void()> endGridWait;
};
LayoutStages& layoutStages();

// The stages as the design places them on the main window, until their own layout is built: the panel
// at its design places, the minimal strip hidden, the meters hidden with the jingle frame across the
// window.
void DesignNormalPanel(const std::string& drawtype);
void DesignMinimalStrip(const std::string& drawtype);
void DesignMeters(const std::string& drawtype);

} // namespace sr::mainwindow

#pragma once
// The per-jingle tools of the options tab: four play-mode tools, the loop tool (off, loop, sequential),
// the effects tool and the colour tool. Arming one paints it and every jingle button it can act on in the
// tool's colour; the next click on such a button applies it (the click dispatcher). ResetOption paints
// every tool off when the tab or the palette changes.
// UI thread only.
#include <string>

#include "mainwindow/main_controls.h"

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {
struct GridState;
struct ThemeState;
} // namespace sr::mainwindow

namespace sr::editing {

struct EditContext;

// Press on a tool button other than the loop tool ("ckPlayStopI", "ckAutoRepI", "ckTouchI", "ckNoStopI",
// "ckColorI", "ckFXI"): arms it, or disarms it when it is armed.
void ToolPress(const EditContext& ed, const config::Settings& settings, const std::string& tool);
void ckFXITog(const EditContext& ed, const config::Settings& settings);
// Steps the loop tool: off, loop, sequential, off.
void ckLoopITog(const EditContext& ed, const config::Settings& settings);
void ResetOption(const EditContext& ed, const config::Settings& settings);

// The tool button armed last ("" after a disarm through it).
const std::string& ArmedToolName(const mainwindow::GridState& grid);
// A tool button of the main window's fixed controls.
using ToolButton = ui::lvButtons_H* mainwindow::MainControls::*;
// Paints a tool button off (face and text of the theme).
void PaintToolOff(const mainwindow::ThemeState& theme, const mainwindow::GridState& grid, ToolButton tool);

} // namespace sr::editing

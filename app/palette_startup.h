#pragma once
// Binds the palette entry points that start-up calls (CheckSection, OpenFile, OpenFileHotJingles).
// UI thread only.
#include "core/startup/startup_hooks.h"
#include "palette/palette_open.h"

namespace sr::app {

inline void BindPaletteStartupHooks(startup::StartupHooks& hooks) {
    hooks.CheckSection = [](const std::string& palette) { return palette::CheckSection(palette); };
    hooks.OpenFile = [](const std::string& palette) {
        std::string name = palette;
        palette::OpenFile(name);
    };
    hooks.OpenFileHotJingles = [] { palette::OpenFileHotJingles(); };
}

} // namespace sr::app

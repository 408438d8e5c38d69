#pragma once
// The control groups of the jingle slots: every slot in use gets its group (created once from slot 0's
// design, never destroyed), in the palette frame or the hot-jingle frame; groups of slots not in use are
// hidden. With loadSlots 1 every slot in use is read again from its palette or hot-jingles file.
// UI thread only; pumps events after every slot with a group.
#include <cstdint>

namespace sr::ui {
class Form;
class lvButtons_H;
} // namespace sr::ui

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

// What a screen reader calls a jingle button while it holds no jingle ("Button 5", "Hot button 2").
void nameEmptyButton(ui::lvButtons_H* button, int slot);

// True when the control array `name` of the form has element `index`.
bool HasIndex(const ui::Form& form, const char* name, std::int16_t index);

// The start-up progress each existing group adds (the splash bar); the program implements it.
class GroupProgress {
public:
    virtual ~GroupProgress() = default;
    virtual void addSplashPercent(double percentStep) = 0;
};

// `splash`: what start-up's build of the grid advances; none when the grid is built again later.
void DrawJButtons(config::Settings& settings, std::uint8_t loadSlots, GroupProgress* splash = nullptr);

} // namespace sr::mainwindow

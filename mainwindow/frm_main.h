#pragma once
// The main window. Its controls are found by name and slot index, as the layout, the language texts and
// the live grid address them; the window design holds the frames and the control group of slot 0, and
// `DrawJButtons` adds the groups of the other slots at run time. UI thread only.
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QTimer;

#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/state_owner.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/slot_group.h"
#include "mainwindow/twip_rect.h"
#include "mainwindow/window_modes.h"
#include "mainwindow/window_state.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::audio {
struct EngineShared;
}
namespace sr::palette {
struct SlotLooks;
}

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct GridTimers;
struct MainValues;

// The twelve control arrays of a slot's group, in their stacking order from the bottom (the two labels
// live inside their boxes).
inline const char* const kGroupArrays[] = {"b_jingle",    "JremBG",      "JRemLev",     "pm_Jingle",
                                           "lp_Jingle",   "sq_Jingle",   "fx_Jingle",   "ckJingSel",
                                           "picPlaylist", "lblPlaylist", "picbtnumber", "lblbtnumber"};

// What one layout pass computes and the steps after it read.
struct LayoutPassValues {
    GridAnchor anchor = GridAnchor::Middle;
    std::int32_t JButtonWidth = 0, JButtonHeight = 0;
    std::int32_t GridOffsetX = 0, GridOffsetY = 0;
    std::int32_t JRemLevWidth = 0;
};

class frmMain : public ui::Form {
public:
    frmMain();

    // The settings start-up hands the window as it loads; its handlers and timers read them.
    void handSettings(config::Settings& s) { m_settings = &s; }
    config::Settings& settings() const { return Handed(m_settings); }
    // The data files' paths and sr.ini, handed with the settings.
    void handRunState(config::RunState& r) { m_run = &r; }
    config::RunState& run() const { return Handed(m_run); }
    // The engine's shared state, handed with the settings; the grid's handlers and timers read it.
    void handEngine(audio::EngineShared& e) { m_engine = &e; }
    audio::EngineShared& engine() const;
    // The window's own state, handed with the settings; the layout and the handlers reach it here.
    void handState(const MainWindowState& s) {
        m_display = &s.display;
        m_modifiers = &s.modifiers;
        m_theme = &s.theme;
        m_grid = &s.grid;
    }
    DisplayState& display() const;
    ModifierState& modifiers() const;
    ThemeState& theme() const;
    GridState& grid() const;
    // The buttons' looks (the palette files' state's), handed with the state; the painters read them.
    void handLooks(palette::SlotLooks& l) { m_looks = &l; }
    palette::SlotLooks& looks() const;
    // The window's values and the grid's timers, handed with the settings; the fill, the layout and the
    // window's own handlers read them.
    void handValues(MainValues& v) { m_values = &v; }
    MainValues& values() const;
    void handTimers(GridTimers& t) { m_timers = &t; }
    GridTimers& timers() const;
    // The MIDI texts the grid sends and whether MIDI input is open, handed with the settings; the layout
    // reads them for the display's MIDI line.
    void handMidi(const GridMidi& m) { m_midi = &m; }
    const GridMidi& midi() const;

    ui::lvButtons_H* button(int slot) const {
        return slot >= 0 && slot < audio::kSlotCount ? groups[std::size_t(slot)].b_jingle : nullptr;
    }
    ui::PictureBox* picture(const char* name, int slot = -1) const { return get<ui::PictureBox>(name, slot); }
    ui::Label* label(const char* name, int slot = -1) const { return get<ui::Label>(name, slot); }
    ui::CheckBox* checkBox(const char* name, int slot = -1) const { return get<ui::CheckBox>(name, slot); }
    ui::Shape* shape(const char* name) const { return get<ui::Shape>(name); }

    // The slot's group was created (and the button is there).
    bool groupExists(int slot) const;
    // The controls of each slot's group; bindGroup takes them from the window once the group is made (a
    // missing one ends the program naming it).
    std::array<SlotGroup, audio::kSlotCount> groups{};
    void bindGroup(int slot);
    // Every slot in use: 0 to MaxJID, then 96 to 95 + 2 x JinglesCols.
    static std::vector<int> slotsInUse(const config::Settings& s);
    static bool slotInUse(const config::Settings& s, int slot);

    // The fixed controls around the grid, made by the design.
    MainControls fixed;

    LayoutPassValues pass;

    // Layout passes and LED updates asked for while the grid's groups are being built wait for it.
    int buildingGroups = 0;
    std::optional<std::string> deferredPass;
    bool deferredTopLeds = false;
    // Nesting of the window-update lock.
    int updateLocks = 0;
    // Takes the title bar off in full screen; MainFS replaces it at every call.
    CFormBorder border;
    // The place and size the F11 cycle left normal at. The window manager's answers come late on a busy
    // machine: when the title bar comes back the window would be made anew at the size it was given last
    // (the full screen's), so the cycle puts the normal one back itself.
    QRect normalPlace;

protected:
    void Form_Load() override;
    void Form_Resize() override;
    // Tab from a control that takes the keys itself (the stream address box) walks as the window's Tab.
    bool focusNextPrevChild(bool next) override;

private:
    void tmrResize_Timer();
    QTimer* m_tmrResize = nullptr; // exists once the first size change after start-up asked for a pass
    config::Settings* m_settings = nullptr;
    config::RunState* m_run = nullptr;
    audio::EngineShared* m_engine = nullptr;
    DisplayState* m_display = nullptr;
    ModifierState* m_modifiers = nullptr;
    ThemeState* m_theme = nullptr;
    GridState* m_grid = nullptr;
    palette::SlotLooks* m_looks = nullptr;
    MainValues* m_values = nullptr;
    GridTimers* m_timers = nullptr;
    const GridMidi* m_midi = nullptr;
};

// The main window, loaded hidden on first use.
frmMain& MainForm();

// Holds the window-update lock of the main window for a scope; nested holds share one lock.
class UpdateLock {
public:
    explicit UpdateLock(frmMain& f);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    void release();

private:
    frmMain* m_form;
};

} // namespace sr::mainwindow

/*
 * Ties the main window to the state handed to it: the accessors give out stored pointers, the
 * constructor builds the design, and size changes go through a short timer into one layout pass.
 * The settings, run state, engine and the rest must be handed over before the handlers that read
 * them run. The slot helpers tell which grid slots are in use and which have controls.
 */
#include "mainwindow/frm_main.h"

#include <QGuiApplication>
#include <QTimer>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/frm_main_design.h"
#include "mainwindow/grid_focus.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_form_load.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/size_grips.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_ops.h"

namespace sr::mainwindow {

audio::EngineShared& frmMain::engine() const {
    return Handed(m_engine);
}
MainValues& frmMain::values() const {
    return Handed(m_values);
}
GridTimers& frmMain::timers() const {
    return Handed(m_timers);
}
const GridMidi& frmMain::midi() const {
    return Handed(m_midi);
}

frmMain::frmMain() : ui::Form(QStringLiteral("frmMain")) {
    BuildMainDesign(*this);
    bindGroup(0); // the design holds slot 0's group
}

DisplayState& frmMain::display() const {
    return Handed(m_display);
}

ModifierState& frmMain::modifiers() const {
    return Handed(m_modifiers);
}

ThemeState& frmMain::theme() const {
    return Handed(m_theme);
}
GridState& frmMain::grid() const {
    return Handed(m_grid);
}

palette::SlotLooks& frmMain::looks() const {
    return Handed(m_looks);
}

void frmMain::bindGroup(int slot) {
    groups.at(std::size_t(slot)) = FindSlotGroup(*this, slot, true);
}

void frmMain::Form_Load() {
    MainFormLoad(*this);
}

bool frmMain::focusNextPrevChild(bool next) {
    return GridTabKey(m_grid, !next);
}

void frmMain::Form_Resize() {
    PlaceSizeGrips(*this);
    // Start-up and the close lay the window out themselves; a burst of size changes gives one pass.
    if (run().MainNotReady == 1)
        return;
    if (!m_tmrResize) {
        m_tmrResize = new QTimer(this);
        m_tmrResize->setObjectName("tmrResize");
        m_tmrResize->setInterval(15);
        QObject::connect(m_tmrResize, &QTimer::timeout, this, [this] { tmrResize_Timer(); });
    }
    // A running timer is not restarted, so a steady stream of size changes cannot put the pass off
    // for ever: the first check comes 15 ms after the first change.
    if (!m_tmrResize->isActive())
        m_tmrResize->start();
}

void frmMain::tmrResize_Timer() {
    // A drag of the window's edge is still going on while the left button is held.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    // Stopped only once the button is up; until then the repeating timer asks again every 15 ms.
    // The test below drops the pass, it does not postpone it.
    m_tmrResize->stop();
    if (run().MainNotReady == 1 || run().ResettingSettings == 1)
        return;
    FormDraw(settings(), "");
}

bool frmMain::groupExists(int slot) const {
    if (slot < 0 || slot >= audio::kSlotCount)
        return false;
    // Slot 0 comes with the design, so its test does not need the engine.
    return (slot == 0 || engine().slotTable.arrays.JButtonExists[std::size_t(slot)] == 1) &&
           button(slot) != nullptr;
}

bool frmMain::slotInUse(const config::Settings& s, int slot) {
    if (slot < 0 || slot >= audio::kSlotCount)
        return false;
    if (slot < audio::kHotSlotBase)
        return slot <= int(s.MaxJID);
    // With JinglesCols 10 the last hot slot is 95 + 20 = 115, which makes 20 slots from 96 on.
    return slot <= 95 + 2 * int(s.JinglesCols);
}

std::vector<int> frmMain::slotsInUse(const config::Settings& s) {
    std::vector<int> inUse;
    for (int slot = 0; slot < audio::kSlotCount; ++slot)
        if (slotInUse(s, slot))
            inUse.push_back(slot);
    return inUse;
}

frmMain& MainForm() {
    return ui::form<frmMain>();
}

UpdateLock::UpdateLock(frmMain& f) : m_form(&f) {
    if (m_form->updateLocks++ == 0)
        ui::LockWindowUpdate(m_form);
}

UpdateLock::~UpdateLock() {
    release();
}

void UpdateLock::release() {
    if (!m_form)
        return;
    // Only the last hold lifts the lock, and only while this window still has it, so a lock taken
    // by another window stays. Clearing m_form makes a second release, such as the destructor's
    // after an early one, do nothing.
    if (--m_form->updateLocks == 0 && ui::lockedWindow() == m_form)
        ui::LockWindowUpdate(nullptr);
    m_form = nullptr;
}

} // namespace sr::mainwindow

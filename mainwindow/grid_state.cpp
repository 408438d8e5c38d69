/*
 * Holds the one installed grid state and answers questions about the window it works on. The state
 * must be installed before code asks for it, and its form set before control lookups find
 * anything. Lookups go through the form, so they yield empty results once it is gone.
 */
#include "mainwindow/grid_state.h"

#include <QPointer>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"
#include "core/installed.h"
#include "core/state_owner.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"

namespace sr::mainwindow {
namespace {

StateOwner<GridState>& gridOwner() {
    static StateOwner<GridState> o;
    return o;
}

} // namespace

GridState& grid() {
    return gridOwner().get();
}
void InstallGridState(GridState* state) {
    gridOwner().install(state);
}
GridState* InstalledGridState() {
    return gridOwner().installed();
}

// The bound test comes first, so an unbound value is not read.
bool MidiMenuOffered(const GridMidi& m, const config::Settings& s) {
    return m.MIDIInOpen.bound() && m.MIDIInOpen.get() == 1 && !s.MIDIDevice.empty() && s.MIDIEnabled != 0;
}

void SendMidi(audio::EngineLinks& links, const std::string& message, std::int32_t port) {
    if (message.empty())
        return;
    links.MIDIOut(message, port);
}

GridLinks& gridLinks(const GridState& g) {
    return Installed(g.links);
}

ui::Form* GridForm(const GridState& g) {
    return g.form.data();
}
void setGridForm(GridState& g, ui::Form* form, const MainControls* controls) {
    g.form = form;
    g.controls = form ? controls : nullptr;
}
const MainControls& GridControls(const GridState& g) {
    static const MainControls none;
    // The QPointer empties itself when the form is destroyed, but the raw controls pointer keeps
    // its old value, so the form is tested too.
    return g.form && g.controls ? *g.controls : none;
}

SlotGroup GridSlot(const GridState& g, int slot) {
    const ui::Form* f = GridForm(g);
    if (f == nullptr || slot < 0 || slot >= audio::kSlotCount)
        return {};
    // The range check above must precede this index: slot -1 cast to size_t would become a huge
    // number.
    if (const auto* main = dynamic_cast<const frmMain*>(f))
        return main->groups[std::size_t(slot)];
    return FindSlotGroup(*f, slot, false);
}

std::string LangText(const std::string& key) {
    return LanguageIni().ReadValue(key, 0, "", "");
}

bool InUseSlot(const config::Settings& s, int slot) {
    return frmMain::slotInUse(s, slot);
}

bool ToggleOn(const ThemeState& theme, const ui::lvButtons_H* b) {
    return b && b->BackColor() != theme.ThemeBackColor;
}

} // namespace sr::mainwindow

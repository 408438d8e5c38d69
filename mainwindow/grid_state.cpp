#include "mainwindow/grid_state.h"

#include <QPointer>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"
#include "core/unbound.h"
#include "mainwindow/theme_state.h"
#include "platform/os/clipboard.h"
#include "platform/ui/lv_button.h"

namespace sr::mainwindow {
namespace {

GridLinks makeDefaults() {
    GridLinks l;
    SetUnbound(l.clAssign, l.clLoopSet, l.clSeqSet, l.clAutoRepSet, l.clTouchSet, l.clPlayStopSet,
               l.clNoStopSet, l.preclColorSet, l.clFXSet, l.clReloc, l.clRename, l.openContextMenu, l.clMove,
               l.DelJing);
    SetUnbound(l.midiControlMenu);
    SetUnbound(l.ResetOption, l.CkAssignTog, l.HideSelectors, l.ResetJingles, l.isLocked, l.clTmAn,
               l.CkTmAnnTog, l.b_tmAnJinTog, l.TmAnnFormat, l.StopPlayStream);
    l.timeAnnounceOn = [] { return ToggleOn("ckTmAnn"); };
    l.liveSourceOn = [] { return grid().LiveStreamOn != 0; };
    SetUnbound(l.settingsOK, l.hideMinimalViewEditor, l.hideSearchWindow, l.GetWindowPos, l.CloseMidiInDevice,
               l.CloseMidiOutDevice);
    l.setClipboardText = [](const std::string& text) { sr::SetClipboardText(text); };
    return l;
}

QPointer<ui::Form>& formPointer() {
    static QPointer<ui::Form> f;
    return f;
}

} // namespace

GridState& grid() {
    static GridState s;
    return s;
}

void resetGridState() {
    grid() = GridState{};
}

GridMidi& gridMidi() {
    static GridMidi m;
    return m;
}

bool MidiMenuOffered() {
    const GridMidi& m = gridMidi();
    const config::Settings& s = config::settings();
    return m.MIDIInOpen.bound() && m.MIDIInOpen.get() == 1 && !s.MIDIDevice.empty() && s.MIDIEnabled != 0;
}

void SendMidi(const std::string& message, std::int32_t port) {
    if (message.empty())
        return;
    Links().MIDIOut(message, port);
}

GridLinks& gridLinks() {
    static GridLinks l = makeDefaults();
    return l;
}

void resetGridLinks() {
    gridLinks() = makeDefaults();
}

ui::Form* GridForm() {
    return formPointer().data();
}
void setGridForm(ui::Form* form) {
    formPointer() = form;
}

std::string LangText(const std::string& key) {
    return LanguageIni.ReadValue(key, 0, "", "");
}

bool InUseSlot(int slot) {
    const config::Settings& s = config::settings();
    if (slot < 0 || slot >= kSlotCount)
        return false;
    if (slot < kHotSlotBase)
        return slot <= int(s.MaxJID);
    return slot <= 95 + 2 * int(s.JinglesCols);
}

bool ToggleOn(const char* name) {
    auto* b = Ctl<ui::lvButtons_H>(name);
    return b && b->BackColor() != theme().ThemeBackColor;
}

} // namespace sr::mainwindow

/*
 * Holds the small steps that the editing operations share: reaching and checking a slot, clearing
 * its streams and markers, and marking the palette as unsaved. They work on the state handed in
 * and keep none of their own.
 */
#include "editing/edit_common.h"

#include "audio/engine_links.h"
#include "audio/slot_captions.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "editing/edit_context.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "palette/palette_links.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture_box.h"

namespace sr::editing {

// Makes no range check; a negative slot would turn into a huge index, so callers test ValidSlot
// first.
audio::JingleSlot& J(const EditContext& ed, int slot) {
    return ed.engineShared.slotTable.jingles[std::size_t(slot)];
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < audio::kSlotCount;
}

void MarkPaletteChanged(palette::PaletteFileState& files) {
    ErrDisp("save", false, mainwindow::LangText("mPalToSave"));
    // Becomes 255 in the unsigned byte, so test it for non-zero, not for 1 or -1.
    files.PaletteChanged = std::uint8_t(-1);
}

void HideMarkers(const mainwindow::GridState& grid, int slot) {
    const mainwindow::SlotGroup g = mainwindow::GridSlot(grid, slot);
    for (auto* p : {g.lp_Jingle, g.sq_Jingle, g.fx_Jingle})
        if (p)
            p->setVisible(false);
    if (auto* pm = g.pm_Jingle) { // the global play mode shows no LED
        pm->setBackColor(0);
        pm->setVisible(false);
    }
}

std::string CaptionOf(const EditContext& ed, int slot) {
    const std::string& path = J(ed, slot).Path;
    return audio::btCaption(Handed(ed.engineShared.settings), path);
}

void FreeStreams(audio::JingleSlot& j) {
    for (audio::StreamHandle h : {j.play(), j.source()}) {
        audio::FreeAnyStream(h);
    }
    // Zeroed so that later checks see a slot without a stream instead of a freed handle.
    j.setPlay(0);
    j.setSource(0);
}

// Any answer but Yes counts as no, including a box closed without a choice.
bool AskYes(const mainwindow::GridState& grid, const std::string& text, int style) {
    return ui::MsgBox(QString::fromStdString(text), style, QStringLiteral("Stingrack"),
                      mainwindow::GridForm(grid)) == ui::vbYes;
}

void FillOwnTexts(const std::string& window) {
    startup::startupHooks().LnStrings(window);
}

} // namespace sr::editing

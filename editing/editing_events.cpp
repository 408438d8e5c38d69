/*
 * Connects the mouse events of the main window's editing controls to the functions that carry them
 * out. One pass assigns handlers to the controls it finds, and a control that is null is passed
 * over. The handlers hold no state of their own: they keep references to the objects given here
 * and, where needed, a tool name or slot number, and pass these on when the event comes.
 */
#include "editing/editing_events.h"

#include <string>
#include <utility>

#include "editing/assign.h"
#include "editing/edit_context.h"
#include "editing/jingle_menu.h"
#include "editing/playlist_editor.h"
#include "editing/toggles.h"
#include "editing/tools.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"

namespace sr::editing {

void ConnectEditingControls(const EditContext& ed, config::Settings& settings, ToggleLinks& toggles,
                            PlaylistState& playlists) {
    ui::Form* f = mainwindow::GridForm(ed.grid);
    if (!f)
        return;
    const mainwindow::MainControls& c = mainwindow::GridControls(ed.grid);
    for (auto [b, name] : {std::pair{c.ckAutoRep, "ckAutoRep"}, std::pair{c.ckTouch, "ckTouch"},
                           std::pair{c.ckAutoMix, "ckAutoMix"}})
        if (b) {
            // The handler owns a copy of the name, and passes the mouse button on so that
            // Toggle_MouseDown can tell the buttons apart.
            b->MouseDown = [&ed, &settings, &toggles, toggle = std::string(name)](int button, int, float,
                                                                                  float) {
                Toggle_MouseDown(ed, toggles, settings, toggle, button);
            };
            // Press and release work as a pair through the same ToggleLinks; the release carries
            // neither name nor button.
            b->MouseUp = [&toggles](int, int, float, float) { Toggle_MouseUp(toggles); };
        }
    // Any mouse button arms a tool.
    for (auto [b, name] : {std::pair{c.ckPlayStopI, "ckPlayStopI"}, std::pair{c.ckAutoRepI, "ckAutoRepI"},
                           std::pair{c.ckTouchI, "ckTouchI"}, std::pair{c.ckNoStopI, "ckNoStopI"},
                           std::pair{c.ckColorI, "ckColorI"}, std::pair{c.ckFXI, "ckFXI"}})
        if (b)
            b->MouseDown = [&ed, &settings, tool = std::string(name)](int, int, float, float) {
                ToolPress(ed, settings, tool);
            };
    // The assign tool arms and disarms on the release of any mouse button.
    if (auto* b = c.ckAssign)
        b->MouseUp = [&ed, &settings](int, int, float, float) { CkAssignTog(ed, settings); };
    if (auto* b = c.ckLoopI)
        b->MouseDown = [&ed, &settings](int, int, float, float) { ckLoopITog(ed, settings); };
    // Palette and hot buttons alike are reached, as the count covers both; i is captured by value,
    // so each handler keeps its own slot.
    for (int i = 0; i < audio::kSlotCount; ++i) {
        const mainwindow::SlotGroup g = mainwindow::GridSlot(ed.grid, i);
        if (auto* marker = g.lblPlaylist)
            marker->DblClick = [&ed, &settings, &playlists, i] {
                lblPlaylist_DblClick(ed, settings, playlists, i);
            };
        if (auto* box = g.ckJingSel) {
            box->Click = [&ed, i] { ckJingSel_Click(ed, i); };
            box->MouseDown = [&ed, &settings, i](int button, int, float, float) {
                ckJingSel_MouseDown(ed, settings, i, button);
            };
        }
    }
}

} // namespace sr::editing

#include "editing/editing_events.h"

#include <string>
#include <utility>

#include "editing/assign.h"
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

void ConnectEditingControls(config::Settings& settings, ToggleLinks& toggles, PlaylistState& playlists) {
    ui::Form* f = mainwindow::GridForm();
    if (!f)
        return;
    const mainwindow::MainControls& c = mainwindow::GridControls();
    for (auto [b, name] : {std::pair{c.ckAutoRep, "ckAutoRep"}, std::pair{c.ckTouch, "ckTouch"},
                           std::pair{c.ckAutoMix, "ckAutoMix"}})
        if (b) {
            b->MouseDown = [&settings, &toggles, toggle = std::string(name)](int button, int, float, float) {
                Toggle_MouseDown(toggles, settings, toggle, button);
            };
            b->MouseUp = [&toggles](int, int, float, float) { Toggle_MouseUp(toggles); };
        }
    // Any mouse button arms a tool.
    for (auto [b, name] : {std::pair{c.ckPlayStopI, "ckPlayStopI"}, std::pair{c.ckAutoRepI, "ckAutoRepI"},
                           std::pair{c.ckTouchI, "ckTouchI"}, std::pair{c.ckNoStopI, "ckNoStopI"},
                           std::pair{c.ckColorI, "ckColorI"}, std::pair{c.ckFXI, "ckFXI"}})
        if (b)
            b->MouseDown = [&settings, tool = std::string(name)](int, int, float, float) {
                ToolPress(settings, tool);
            };
    // The assign tool arms and disarms on the release of any mouse button.
    if (auto* b = c.ckAssign)
        b->MouseUp = [&settings](int, int, float, float) { CkAssignTog(settings); };
    if (auto* b = c.ckLoopI)
        b->MouseDown = [&settings](int, int, float, float) { ckLoopITog(settings); };
    for (int i = 0; i < audio::kSlotCount; ++i) {
        const mainwindow::SlotGroup g = mainwindow::GridSlot(i);
        if (auto* marker = g.lblPlaylist)
            marker->DblClick = [&settings, &playlists, i] { lblPlaylist_DblClick(settings, playlists, i); };
        if (auto* box = g.ckJingSel) {
            box->Click = [i] { ckJingSel_Click(i); };
            box->MouseDown = [&settings, i](int button, int, float, float) {
                ckJingSel_MouseDown(settings, i, button);
            };
        }
    }
}

} // namespace sr::editing

/*
 * Toggles the play mode, loop or sequential flag of the selected jingle slots and keeps their
 * button markers in step. The four play-mode setters differ only in the mode number and tool
 * button they hand to playModeSetter; loop and sequential walk the selection themselves because
 * each also clears the other's flag. A walk changes and paints slot by slot, then calls finish
 * once to clear the armed-tool state held in the grid. An index that ValidSlot rejects throws out
 * of the walk, so finish is not reached then.
 */
#include "editing/setters.h"

#include <stdexcept>

#include "audio/engine_links.h"
#include "core/error_trap.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/removal.h"
#include "editing/tools.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/picture_box.h"

namespace sr::editing {
namespace {

void showMarker(ui::PictureBox* p, bool visible) {
    if (p)
        p->setVisible(visible);
}

void paintPlayMode(const EditContext& ed, const config::Settings& settings, int slot) {
    if (auto* pm = mainwindow::GridSlot(ed.grid, slot).pm_Jingle) {
        const auto [colour, visible] = mainwindow::PlayMod2Color(settings, J(ed, slot).PlayMod);
        pm->setBackColor(colour);
        pm->setVisible(visible);
    }
}

// Sets both markers whichever flag changed, since switching one flag on clears the other and its
// marker has to go as well.
void paintLoopMarkers(const EditContext& ed, int slot) {
    const mainwindow::SlotGroup g = mainwindow::GridSlot(ed.grid, slot);
    showMarker(g.lp_Jingle, J(ed, slot).Loop != 0);
    showMarker(g.sq_Jingle, J(ed, slot).Seq != 0);
}

// What every setter does after its walk, even when no slot changed.
void finish(const EditContext& ed, const config::Settings& settings, ToolButton tool, bool loopTool) {
    ResetJingles(ed, settings, -1);
    ed.grid.ToolArmed = 0;
    ed.grid.ArmedToolCode.clear();
    PaintToolOff(ed.theme, ed.grid, tool);
    // Back to step 0, so the next press on the loop tool starts at loop; left at 1, it would go on
    // to sequential.
    if (loopTool)
        ed.grid.edits.LoopToolMode = 0;
    MarkPaletteChanged(ed.paletteFiles);
}

void playModeSetter(const EditContext& ed, const config::Settings& settings, int mode, ToolButton tool,
                    const char* site) {
    Trap(site, [&] {
        for (int s : ed.grid.SelectedJings) {
            if (!ValidSlot(s))
                throw std::out_of_range("selection");
            audio::JingleSlot& j = J(ed, s);
            if (j.Path.empty() || j.FileMissing == audio::kTrue)
                continue;
            j.PlayMod = std::uint8_t(ToggledPlayMode(j.PlayMod, mode));
            paintPlayMode(ed, settings, s);
        }
        finish(ed, settings, tool, false);
    });
}

} // namespace

// On a slot holding 1, mode 3 gives 3 and mode 1 gives 0; a stored 7 is out of range and gives 0
// whatever the mode.
int ToggledPlayMode(int current, int mode) {
    return current >= 0 && current <= 4 && current != mode ? mode : 0;
}

void clAutoRepSet(const EditContext& ed, const config::Settings& settings, int) {
    playModeSetter(ed, settings, 1, &mainwindow::MainControls::ckAutoRepI,
                   "clAutoRepSet (editing/setters.cpp)");
}
void clTouchSet(const EditContext& ed, const config::Settings& settings, int) {
    playModeSetter(ed, settings, 2, &mainwindow::MainControls::ckTouchI, "clTouchSet (editing/setters.cpp)");
}
void clPlayStopSet(const EditContext& ed, const config::Settings& settings, int) {
    playModeSetter(ed, settings, 3, &mainwindow::MainControls::ckPlayStopI,
                   "clPlayStopSet (editing/setters.cpp)");
}
void clNoStopSet(const EditContext& ed, const config::Settings& settings, int) {
    playModeSetter(ed, settings, 4, &mainwindow::MainControls::ckNoStopI,
                   "clNoStopSet (editing/setters.cpp)");
}

void clLoopSet(const EditContext& ed, const config::Settings& settings, int) {
    Trap("clLoopSet (editing/setters.cpp)", [&] {
        for (int s : ed.grid.SelectedJings) {
            if (!ValidSlot(s))
                throw std::out_of_range("selection");
            audio::JingleSlot& j = J(ed, s);
            // Cleared in either direction, so Loop and Seq are not both set afterwards.
            j.Seq = 0;
            j.Loop = j.Loop == 0 ? 1 : 0;
            paintLoopMarkers(ed, s);
        }
        finish(ed, settings, &mainwindow::MainControls::ckLoopI, true);
    });
}

void clSeqSet(const EditContext& ed, const config::Settings& settings, int) {
    Trap("clSeqSet (editing/setters.cpp)", [&] {
        for (int s : ed.grid.SelectedJings) {
            if (!ValidSlot(s))
                throw std::out_of_range("selection");
            audio::JingleSlot& j = J(ed, s);
            j.Loop = 0;
            if (j.Seq != 0) {
                j.Seq = 0;
            } else {
                j.Seq = 1;
                // Switching sequential on drops the slot's play mode; switching it off again does
                // not bring the old mode back.
                j.PlayMod = 0;
            }
            paintPlayMode(ed, settings, s);
            paintLoopMarkers(ed, s);
        }
        // Loop and sequential are two steps of one tool button, hence ckLoopI here too.
        finish(ed, settings, &mainwindow::MainControls::ckLoopI, true);
    });
}

} // namespace sr::editing

/*
 * Decides what a Delete press acts on and passes it to the matching delete routine.
 * DeleteTargetFor works only on plain values, and a jingle name in the last control wins over the
 * Palettes tab; DeleteObj supplies those values from the grid and settings and does nothing when
 * no target results.
 */
#include "mainwindow/delete_key.h"

#include <cstdlib>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/palette_list.h"

namespace sr::mainwindow {

DeleteTarget DeleteTargetFor(const std::string& last, int activeTab, int lastSlot) {
    if (!last.empty() && last.find("b_Jingle") != std::string::npos) {
        std::string rest = last;
        for (std::size_t at = rest.find("b_Jingle-"); at != std::string::npos; at = rest.find("b_Jingle-"))
            rest.erase(at, 9);
        std::size_t i = 0;
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        // A release records the button without its number: the slot it happened on is the target.
        if (i == rest.size() || rest[i] < '0' || rest[i] > '9')
            return lastSlot >= 0 ? DeleteTarget{DeleteTarget::Jingle, lastSlot} : DeleteTarget{};
        // "b_Jingle-12" leaves "12" and gives slot 12. The 100000 limit ends the loop at 999999 at
        // the latest, so a long number cannot overflow the int.
        int slot = 0;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && slot < 100000)
            slot = slot * 10 + (rest[i++] - '0');
        return {DeleteTarget::Jingle, slot};
    }
    if (activeTab == 0 && !last.empty())
        return {DeleteTarget::Palette, 0};
    return {};
}

void DeleteObj(palette::PaletteFileState& files, config::Settings& settings, GridState& grid) {
    Trap("DeleteObj (mainwindow/delete_key.cpp)", [&] {
        const DeleteTarget t =
            DeleteTargetFor(grid.edits.LastCtrlName, settings.ActiveTab, grid.DeleteTargetSlot);
        if (t.kind == DeleteTarget::Jingle) {
            // The parsed number may lie beyond the grid, so the range is checked here; a slot
            // outside it deletes nothing.
            if (t.slot >= 0 && t.slot < audio::kSlotCount)
                gridLinks(grid).DelJing(t.slot, false);
        } else if (t.kind == DeleteTarget::Palette)
            lstpaldel(files, settings, grid);
    });
}

} // namespace sr::mainwindow

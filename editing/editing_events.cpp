#include "editing/editing_events.h"

#include <string>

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

void ConnectEditingControls(config::Settings& settings) {
    ui::Form* f = mainwindow::GridForm();
    if (!f)
        return;
    for (const char* name : {"ckAutoRep", "ckTouch", "ckAutoMix"})
        if (auto* b = mainwindow::Ctl<ui::lvButtons_H>(name)) {
            b->MouseDown = [&settings, toggle = std::string(name)](int button, int, float, float) {
                Toggle_MouseDown(settings, toggle, button);
            };
            b->MouseUp = [](int, int, float, float) { Toggle_MouseUp(); };
        }
    // Any mouse button arms a tool.
    for (const char* name : {"ckPlayStopI", "ckAutoRepI", "ckTouchI", "ckNoStopI", "ckColorI", "ckFXI"})
        if (auto* b = mainwindow::Ctl<ui::lvButtons_H>(name))
            b->MouseDown = [&settings, tool = std::string(name)](int, int, float, float) {
                ToolPress(settings, tool);
            };
    // The assign tool arms and disarms on the release of any mouse button.
    if (auto* b = mainwindow::Ctl<ui::lvButtons_H>("ckAssign"))
        b->MouseUp = [&settings](int, int, float, float) { CkAssignTog(settings); };
    if (auto* b = mainwindow::Ctl<ui::lvButtons_H>("ckLoopI"))
        b->MouseDown = [&settings](int, int, float, float) { ckLoopITog(settings); };
    for (int i : f->arrayIndexes(QStringLiteral("lblPlaylist")))
        if (auto* marker = f->get<ui::Label>(QStringLiteral("lblPlaylist"), i))
            marker->DblClick = [&settings, i] { lblPlaylist_DblClick(settings, i); };
    for (int i : f->arrayIndexes(QStringLiteral("ckJingSel")))
        if (auto* box = f->get<ui::CheckBox>(QStringLiteral("ckJingSel"), i)) {
            box->Click = [i] { ckJingSel_Click(i); };
            box->MouseDown = [&settings, i](int button, int, float, float) {
                ckJingSel_MouseDown(settings, i, button);
            };
        }
}

} // namespace sr::editing

#pragma once
// The controls of one jingle slot's group on the main window, the twelve arrays of kGroupArrays at the
// slot's index: bound when the group is made, all nullptr before, so a renamed array fails to compile
// where it is used.
//
// Thread contract: user-interface thread only.
#include <array>

#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::mainwindow {

struct SlotGroup {
    ui::lvButtons_H* b_jingle = nullptr;
    ui::PictureBox *JremBG = nullptr, *JRemLev = nullptr, *pm_Jingle = nullptr, *lp_Jingle = nullptr,
                   *sq_Jingle = nullptr, *fx_Jingle = nullptr;
    ui::CheckBox* ckJingSel = nullptr;
    ui::PictureBox* picPlaylist = nullptr;
    ui::Label* lblPlaylist = nullptr;
    ui::PictureBox* picbtnumber = nullptr;
    ui::Label* lblbtnumber = nullptr;

    // The twelve in kGroupArrays' order, the stacking order from the bottom.
    std::array<QWidget*, 12> stacked() const {
        return {b_jingle,  JremBG,    JRemLev,     pm_Jingle,   lp_Jingle,   sq_Jingle,
                fx_Jingle, ckJingSel, picPlaylist, lblPlaylist, picbtnumber, lblbtnumber};
    }
};

// The group of `slot` on a window, found by the arrays' names: the main window binds each group so once it
// is made (`required`: a missing control ends the program naming it); a test's own window is read so on
// each use, a control it lacks left nullptr.
SlotGroup FindSlotGroup(const ui::Form& f, int slot, bool required);

} // namespace sr::mainwindow

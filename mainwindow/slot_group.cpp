/*
 * Looks up the twelve controls of one slot by array name and slot index and gathers their pointers
 * in a SlotGroup, with one flag deciding for all of them how a missing control is treated.
 */
#include "mainwindow/slot_group.h"

#include <utility>

namespace sr::mainwindow {

SlotGroup FindSlotGroup(const ui::Form& f, int slot, bool required) {
    // T comes from the field passed in, so each control is looked up as the type its field
    // declares.
    auto find = [&]<class T>(T*& member, const char* name) {
        const QString n = QString::fromLatin1(name);
        member = required ? f.need<T>(n, slot) : f.get<T>(n, slot);
    };
    SlotGroup g;
    find(g.b_jingle, "b_jingle");
    find(g.ckJingSel, "ckJingSel");
    using Picture = ui::PictureBox* SlotGroup::*;
    // The eight picture boxes share a type, so pointers to members let one loop fill them.
    for (auto [member, name] : {std::pair<Picture, const char*>{&SlotGroup::JremBG, "JremBG"},
                                {&SlotGroup::JRemLev, "JRemLev"},
                                {&SlotGroup::pm_Jingle, "pm_Jingle"},
                                {&SlotGroup::lp_Jingle, "lp_Jingle"},
                                {&SlotGroup::sq_Jingle, "sq_Jingle"},
                                {&SlotGroup::fx_Jingle, "fx_Jingle"},
                                {&SlotGroup::picPlaylist, "picPlaylist"},
                                {&SlotGroup::picbtnumber, "picbtnumber"}})
        find(g.*member, name);
    find(g.lblPlaylist, "lblPlaylist");
    find(g.lblbtnumber, "lblbtnumber");
    return g;
}

} // namespace sr::mainwindow

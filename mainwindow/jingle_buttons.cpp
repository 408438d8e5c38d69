/*
 * Builds and shows the grid's control groups. DrawJButtons walks the slots from 1 up: a slot in
 * use has its group created if missing, then shown in its frame and, if asked, loaded again; the
 * group of an unused slot is hidden and kept for later. JButtonExists records which slots have a
 * group and is consulted throughout the walk. Because events are pumped between slots, BuildScope
 * marks the build as running and afterwards carries out a layout or LED update requested
 * meanwhile.
 */
#include "mainwindow/jingle_buttons.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_load.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/events.h"

#include <algorithm>

namespace sr::mainwindow {

void nameEmptyButton(ui::lvButtons_H* button, int slot) {
    const bool hot = slot >= audio::kHotSlotBase;
    button->setAccessibleName(
        QString::fromStdString(LangText(hot ? "mHotJingle" : "mJingle") + " " +
                               std::to_string(hot ? slot - audio::kHotSlotBase : slot)));
}

namespace {

// Counts the build for the layout's guards; a pass or LED update asked for meanwhile runs once after it.
class BuildScope {
public:
    explicit BuildScope(frmMain& f) : m_form(f) { ++m_form.buildingGroups; }
    ~BuildScope() {
        if (--m_form.buildingGroups != 0)
            return;
        // Both requests are cleared before either runs, so one made during the run is not wiped. A
        // waiting pass takes the place of a waiting LED update: with both set, only FormDraw is
        // called here.
        const auto pass = std::exchange(m_form.deferredPass, std::nullopt);
        const bool leds = std::exchange(m_form.deferredTopLeds, false);
        if (pass)
            FormDraw(m_form.settings(), *pass);
        else if (leds)
            TopLeds(m_form.settings(), -1);
    }

private:
    frmMain& m_form;
};

template <class T> T* createElement(frmMain& f, const char* name, int slot) {
    T* c = f.loadElement<T>(name, slot);
    c->raise();
    return c;
}

void createGroup(frmMain& f, int slot) {
    // The keyboard reaches the buttons (Tab, the arrows); a click does not take the focus.
    auto* button = createElement<ui::lvButtons_H>(f, "b_jingle", slot);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFocusMark(true);
    ui::setPlaying(button, false);
    // Set at once, because DrawJButtons tests this flag again after the call to decide on progress
    // and event pumping.
    f.engine().slotTable.arrays.JButtonExists[std::size_t(slot)] = 1;
    for (const char* name : {"JremBG", "JRemLev", "pm_Jingle", "lp_Jingle", "sq_Jingle", "fx_Jingle"})
        createElement<ui::PictureBox>(f, name, slot)->setVisible(false);
    createElement<ui::CheckBox>(f, "ckJingSel", slot)->setVisible(false);

    auto* playlist = f.loadElement<ui::PictureBox>("picPlaylist", slot);
    playlist->setVisible(false);
    auto* p = f.loadElement<ui::Label>("lblPlaylist", slot);
    p->setContainer(playlist);
    p->setVisible(true);
    auto* number = f.loadElement<ui::PictureBox>("picbtnumber", slot);
    number->setVisible(true);
    auto* n = f.loadElement<ui::Label>("lblbtnumber", slot);
    n->setContainer(number);
    n->setVisible(true);
    n->setCaption(QString::number(slot));
    f.bindGroup(slot);
}

void hideGroup(frmMain& f, int slot) {
    for (QWidget* c : f.groups.at(std::size_t(slot)).stacked())
        if (c)
            c->setVisible(false);
}

void showGroup(frmMain& f, const config::Settings& s, int slot, std::uint8_t loadSlots) {
    auto* b = f.button(slot);
    b->raise();
    b->setVisible(true);
    QWidget* frame = slot < audio::kHotSlotBase ? f.fixed.fraJingles : f.fixed.fraHotJingles;
    const SlotGroup& g = f.groups.at(std::size_t(slot));
    for (QWidget* c : g.stacked()) {
        // The two labels keep the containers createGroup gave them; moved to the frame, they would
        // leave their boxes.
        if (c == nullptr || c == g.lblPlaylist || c == g.lblbtnumber)
            continue;
        ui::geometry::setContainer(c, frame);
        c->raise();
    }
    // The labels live inside their boxes; the boxes decide whether they show.
    for (QWidget* c : {g.lblPlaylist, g.lblbtnumber})
        if (c)
            c->setVisible(true);
    audio::JingleSlot& j = f.engine().slotTable.jingles[std::size_t(slot)];
    if (j.Path.empty()) {
        b->setCaption(QString());
        b->setToolTipText(QString());
        nameEmptyButton(b, slot);
    }
    b->setVisible(true);
    if (loadSlots == 1) {
        if (slot < audio::kHotSlotBase)
            audio::openNames(f.run(), f.engine(), std::int16_t(slot), s.PaletteIndex, 0);
        else
            audio::openNames(f.run(), f.engine(), std::int16_t(slot), "HotJingles", -1);
        audio::openStreams(f.engine(), std::int16_t(slot));
    }
}

} // namespace

bool HasIndex(const ui::Form& form, const char* name, std::int16_t index) {
    return TrapOr("HasIndex (mainwindow/jingle_buttons.cpp)", false, [&] {
        for (int i : form.arrayIndexes(QString::fromLatin1(name)))
            if (i == index)
                return true;
        return false;
    });
}

void DrawJButtons(config::Settings& s, std::uint8_t loadSlots, GroupProgress* splash) {
    frmMain& f = MainForm();
    BuildScope scope(f);
    // Declared after scope and so destroyed before it: the lock is gone when BuildScope runs its
    // deferred pass. Living outside the trapped block, it holds until the function ends.
    std::optional<UpdateLock> lock;
    Trap("DrawJButtons (mainwindow/jingle_buttons.cpp)", [&] {
        auto& exists = f.engine().slotTable.arrays.JButtonExists;
        // Shares 40 percent among the buttons, 0.8 each for 50 of them; the lower bound of 1
        // avoids a division by zero.
        const double step = 40.0 / std::max<int>(s.TotalJButtons, 1);

        // The flags are rebuilt from the groups really present. Slot 0 is set outright, as it is
        // the design the others are made from.
        exists[0] = 1;
        for (int slot = 1; slot < audio::kSlotCount; ++slot)
            exists[std::size_t(slot)] = f.groups[std::size_t(slot)].b_jingle ? 1 : 0;

        auto* number0 = f.groups[0].picbtnumber;
        number0->setBorderStyle(0);
        number0->setHeight(120);
        auto* label0 = f.groups[0].lblbtnumber;
        label0->setTop(-45);
        label0->setFontSize(8);

        // The last palette slot number: 5 rows by 8 columns give 39. Zero rows would give -1,
        // which the clamp raises to 0 before the unsigned cast.
        s.MaxJID =
            std::uint8_t(std::clamp(int(s.JinglesRows) * int(s.JinglesCols) - 1, 0, audio::kHotSlotBase - 1));
        // While settings are being reset, only the flags, slot 0's number box and MaxJID are
        // brought up to date; no other group is touched.
        if (f.run().ResettingSettings == 1)
            return;

        lock.emplace(f);
        for (int slot = 1; slot < audio::kSlotCount; ++slot) {
            const std::size_t k = std::size_t(slot);
            if (!frmMain::slotInUse(s, slot)) {
                if (exists[k] == 1)
                    hideGroup(f, slot);
            } else {
                if (exists[k] == 0)
                    createGroup(f, slot);
                showGroup(f, s, slot, loadSlots);
            }
            // This also holds for a group that was just created or just hidden.
            if (exists[k] == 1) {
                if (splash)
                    splash->addSplashPercent(step);
                ui::DoEvents();
            }
        }
    });
}

} // namespace sr::mainwindow

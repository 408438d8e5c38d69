/*
 * Lays out the main window in one ordered pass. FormDraw first records the window state and size
 * in the settings, then sizes the hot buttons, runs the view's stage, stacks the frames, computes
 * the grid and places the small controls of the slots. Later steps read geometry that earlier ones
 * wrote to the widgets, so the order matters: the hot frame's height feeds the stacking, the
 * jingles frame's size feeds the grid, and the button rectangles feed TopLeds and the selection
 * boxes. The anchor and the computed grid sizes are shared through f.pass.
 */
#include "mainwindow/form_draw.h"

#include <algorithm>

#include "audio/audio_devices.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/state_owner.h"
#include "mainwindow/captions.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frame_stacking.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_geometry.h"
#include "mainwindow/hot_rows.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/satellites.h"
#include "mainwindow/tab_contents.h"
#include "peakbar/glowbar.h"
#include "platform/ui/events.h"

namespace sr::mainwindow {

namespace {

std::int32_t buttonGap(const config::Settings& s) {
    return s.JoinedJButtons != 0 ? 0 : 120;
}
std::int32_t hotJinglesGap(const config::Settings& s) {
    return s.JoinedJButtons != 0 ? 60 : 0;
}

TwipRect rectOf(const QWidget* w) {
    using namespace ui::geometry;
    return {RoundEven(left(w)), RoundEven(top(w)), RoundEven(width(w)), RoundEven(height(w))};
}

template <class T> void show(T* c, bool on) {
    if (c)
        c->setVisible(on);
}

// Sets the left edges and widths that PlaceSatellitesH computes from the button rectangle b; tops
// and heights come later from TopLeds.
void placeSatellitesH(frmMain& f, int slot, const TwipRect& b, std::int32_t remLevWidth, int jNumbPos) {
    const SatelliteColumns c = PlaceSatellitesH(slot, b, remLevWidth, jNumbPos);
    const SlotGroup& g = f.groups.at(std::size_t(slot));
    g.JRemLev->setLeft(c.remLevLeft);
    g.JRemLev->setWidth(std::max(0, c.remLevWidth));
    g.JremBG->setLeft(c.remLevLeft);
    g.JremBG->setWidth(std::max(0, c.remLevWidth));
    g.lp_Jingle->setLeft(c.loopLeft);
    g.pm_Jingle->setLeft(c.playModeLeft);
    g.sq_Jingle->setLeft(c.sequenceLeft);
    auto* playlist = g.picPlaylist;
    playlist->setLeft(c.playlistLeft);
    if (auto* l = g.lblPlaylist; l && l->Container() != playlist)
        l->setContainer(playlist);
    playlist->raise();
    auto* badge = g.picbtnumber;
    auto* number = g.lblbtnumber;
    if (number && number->Container() != badge)
        number->setContainer(badge);
    // Raised after the playlist box, so the badge lies on top where the two overlap.
    badge->raise();
    if (c.badgeMoved) {
        badge->setLeft(c.badgeLeft);
        badge->setWidth(c.badgeWidth);
        if (number) {
            number->setAlignment(c.labelAlignment);
            number->setLeft(c.labelLeft);
        }
    }
    g.fx_Jingle->setLeft(c.effectsLeft);
}

// Feeds the frames' current heights to StackFrames and applies the tops it returns. A missing
// optional top leaves that frame where it is. The heights of the strip, the hot frame and the
// panel have to be final before the call.
void stackFrames(frmMain& f, const config::Settings& s) {
    StackingInput in;
    in.innerHeight = f.ScaleHeight();
    in.stripHeight = f.fixed.fraTabMin->Height();
    in.hotHeight = f.fixed.fraHotJingles->Height();
    in.panelHeight = f.fixed.fraPanel->Height();
    in.edgeOffset = f.values().EdgeOffset;
    in.hotJinglesPos = s.HotJinglesPos;
    in.minimalView = s.MinimalView == 1;
    in.minimalTop = s.MinimalTop == 1;
    in.joined = s.JoinedJButtons == 1;
    in.hotJinglesGap = hotJinglesGap(s);
    const StackingResult r = StackFrames(in);

    auto* hot = f.fixed.fraHotJingles;
    auto* jingles = f.fixed.fraJingles;
    hot->setVisible(r.hotVisible);
    if (r.tabMinTop)
        f.fixed.fraTabMin->setTop(*r.tabMinTop);
    if (r.hotTop && s.HotJinglesPos == 1)
        hot->setTop(*r.hotTop);
    jingles->setTop(r.jinglesTop);
    jingles->setHeight(r.jinglesHeight);
    if (r.hotTop && s.HotJinglesPos == 2)
        hot->setTop(*r.hotTop);
    if (r.vuTop)
        f.fixed.fraVu->setTop(*r.vuTop);
    // Middle means no change here: it keeps an anchor already stored in the pass instead of
    // overwriting it.
    if (r.anchor != GridAnchor::Middle)
        f.pass.anchor = r.anchor;
}

// Fits both borders to their frames, derives the cell size from the jingles border and places the
// buttons of both groups with their satellites. The grid numbers are kept in f.pass.
void placeGrid(frmMain& f, const config::Settings& s) {
    auto* jingles = f.fixed.fraJingles;
    auto* hot = f.fixed.fraHotJingles;
    hot->setWidth(jingles->Width());
    hot->setLeft(jingles->Left());
    auto* border = f.fixed.fraJinglesBorder;
    border->Move(0, 0, jingles->Width(), jingles->Height());
    auto* hotBorder = f.fixed.fraHotJinglesBorder;
    hotBorder->setWidth(hot->Width());
    hotBorder->setHeight(hot->Height());
    border->setVisible(true);
    hotBorder->setVisible(true);
    if (s.JoinedJButtons == 1) {
        border->setVisible(false);
        hotBorder->setVisible(false);
    }

    GridInput in;
    // Measured from the border, which has just been resized to the frame; before that Move it
    // would still have the size of the last pass.
    in.frameWidth = border->Width();
    in.frameHeight = border->Height();
    in.gap = buttonGap(s);
    in.cols = std::max<int>(s.JinglesCols, 1);
    in.rows = std::max<int>(s.JinglesRows, 1);
    in.anchor = f.pass.anchor;
    const GridGeometry g = ComputeGrid(in);
    f.pass.JButtonWidth = g.buttonWidth;
    f.pass.JButtonHeight = g.buttonHeight;
    f.pass.GridOffsetX = g.offsetX;
    f.pass.GridOffsetY = g.offsetY;
    f.pass.JRemLevWidth = g.remLevWidth;

    for (int i = 0; i <= int(s.MaxJID) && i < audio::kHotSlotBase; ++i) {
        if (!f.groupExists(i))
            continue;
        const TwipRect cell = g.cell(i);
        auto* b = f.button(i);
        b->Move(cell.left, cell.top);
        b->setWidth(cell.width);
        b->setHeight(cell.height);
        placeSatellitesH(f, i, cell, g.remLevWidth, s.JNumbPos);
    }

    if (s.HotJinglesPos != 0) {
        // The last hot slot is 95 plus two rows of columns: with 8 columns 95 + 16 = 111. The
        // second bound keeps a large column count inside the slot table.
        for (int i = audio::kHotSlotBase; i <= 95 + 2 * int(s.JinglesCols) && i < audio::kSlotCount; ++i) {
            if (!f.groupExists(i))
                continue;
            auto* b = f.button(i);
            b->setWidth(g.buttonWidth);
            auto* under = f.button(i - audio::kHotSlotBase);
            // The hot button lines up with the grid button of the same offset, which is why the
            // grid loop runs first; without such a button the computed cell gives the left edge.
            b->setLeft(under ? under->Left() : g.cell(i - audio::kHotSlotBase).left);
            placeSatellitesH(f, i, rectOf(b), g.remLevWidth, s.JNumbPos);
        }
    }
}

void placeSelectionBoxes(frmMain& f, const config::Settings& s) {
    for (int i : frmMain::slotsInUse(s)) {
        if (!f.groupExists(i))
            continue;
        const audio::JingleSlot& j = f.engine().slotTable.jingles[std::size_t(i)];
        if (j.Path.empty() || j.LoadError != 0 || j.FileMissing != 0)
            continue;
        const TwipRect box = SelectionBox(rectOf(f.button(i)));
        auto* sel = f.groups.at(std::size_t(i)).ckJingSel;
        sel->Move(box.left, box.top);
        sel->setVisible(true);
        sel->raise();
        // Has to come after TopLeds, which sets the badge's visibility again.
        if (s.JNumbPos == 2)
            f.groups.at(std::size_t(i)).picbtnumber->setVisible(false);
    }
}

} // namespace

// Sets tops and heights of the hot buttons and then the height of their frame; left edges and
// widths come from placeGrid. With HotJinglesPos 0 nothing is touched.
void HotJinglesDraw(const config::Settings& s) {
    Trap("frmMain.HotJinglesDraw", [&] {
        if (s.HotJinglesPos == 0)
            return;
        frmMain& f = MainForm();
        HotRowsInput in;
        in.windowHeight = f.Height();
        in.hotJinglesHeight = s.HotJinglesHeight;
        in.hotJinglesRows = s.HotJinglesRows;
        in.joined = s.JoinedJButtons == 1;
        in.gap = buttonGap(s);
        const HotRowsLayout r = ComputeHotRows(in);
        const int c = s.JinglesCols;
        for (int i = audio::kHotSlotBase; i <= 95 + 2 * c && i < audio::kSlotCount; ++i) {
            if (!f.groupExists(i))
                continue;
            auto* b = f.button(i);
            b->setTop(HotRowOf(i, c) == 0 ? r.firstTop : r.secondTop);
            b->setHeight(r.rowHeight);
        }
        f.fixed.fraHotJinglesBorder->setVisible(true);
        // The frame follows the row height the first hot button really has.
        const double h =
            f.groupExists(audio::kHotSlotBase) ? f.button(audio::kHotSlotBase)->Height() : r.rowHeight;
        const std::int32_t hh = RoundEven(h);
        const bool oneRow = s.HotJinglesRows == 1;
        // With a row height of 600: joined 600 or 1200, apart 840 or 1560. The extra 240 and 360
        // are two and three gaps of 120.
        const std::int32_t frameHeight =
            in.joined ? (oneRow ? hh : 2 * hh) : (oneRow ? hh + 240 : 2 * hh + 360);
        f.fixed.fraHotJingles->setHeight(frameHeight);
        // Starts at the second row, which is hidden for a one-row setting and shown again
        // otherwise.
        for (int i = audio::kHotSlotBase + c; i <= 95 + 2 * c && i < audio::kSlotCount; ++i)
            if (f.groupExists(i))
                f.button(i)->setVisible(!oneRow);
    });
}

void TopLeds(const config::Settings& s, int btn) {
    frmMain& f = MainForm();
    Trap("frmMain.TopLeds", [&] {
        const int last = 95 + 2 * int(s.JinglesCols);
        for (int i = 0; i <= last && i < audio::kSlotCount; ++i) {
            if (btn != -1 && i != btn)
                continue;
            if (!frmMain::slotInUse(s, i) || !f.groupExists(i))
                continue; // a slot whose group is still being built is skipped
            const audio::JingleSlot& j = f.engine().slotTable.jingles[std::size_t(i)];
            const SlotGroup& g = f.groups.at(std::size_t(i));
            auto* bar = g.JRemLev;
            auto* track = g.JremBG;
            auto* pm = g.pm_Jingle;
            auto* badge = g.picbtnumber;

            SatelliteRowsInput in;
            in.button = rectOf(f.button(i));
            in.jRemLevPos = s.JRemLevPos;
            in.jRemLevThickness = s.JRemLevThickness;
            in.jNumbPos = s.JNumbPos;
            in.trackTransparent = s.JRemLevTrBg == 1;
            in.playing = j.playing() == audio::kTrue;
            in.reloadPending = j.ReloadPending == audio::kTrue;
            in.barTop = RoundEven(bar->Top());
            in.ledTop = RoundEven(pm->Top());
            const SatelliteRows r = PlaceSatellitesV(in);

            badge->setVisible(r.badgeVisible);
            g.picPlaylist->setTop(r.playlistTop);
            bar->setHeight(r.barHeight);
            badge->setTop(r.badgeTop);
            bar->setTop(r.barTop);
            pm->setTop(r.ledTop);
            track->setHeight(r.barHeight);
            track->setLeft(bar->Left());
            track->setTop(r.barTop);
            track->setBackColor(s.JRemLevColBg);
            bar->setBackColor(s.JRemLevCol);
            // An unset optional leaves visibility as it is. A hidden bar takes its track with it.
            if (r.barVisible) {
                bar->setVisible(*r.barVisible);
                if (!*r.barVisible)
                    track->setVisible(false);
            }
            // Applied after the bar's rule, so an explicit answer for the track overrides the
            // hiding above.
            if (r.trackVisible)
                track->setVisible(*r.trackVisible);
            track->setBackColor(r.trackReloadColour ? s.JRemLevColBgPl : s.JRemLevColBg);
            for (auto* led : {g.lp_Jingle, g.sq_Jingle, g.fx_Jingle})
                led->setTop(r.ledTop);
        }
    });
}

void FormDraw(config::Settings& s, const std::string& drawtype) {
    frmMain& f = MainForm();
    if (f.buildingGroups > 0) {
        // Runs once when the groups are built; an "init" asked for meanwhile wins over a plain pass.
        if (!f.deferredPass || drawtype == "init")
            f.deferredPass = drawtype;
        return;
    }
    // State 1 is minimised: nothing is laid out, and the stored size and mode keep their values.
    const int state = f.WindowState();
    if (state == 1 || f.run().MainNotReady == 1)
        return;
    Trap("frmMain.FormDraw", [&] {
        std::optional<UpdateLock> lock; // an error releases it on the way out, before the report
        const bool init = drawtype == "init";

        MainValues& values = f.values();
        values.CurWinState = state;
        // Only the normal state updates the stored size, so maximising does not overwrite the size
        // to return to.
        if (state == 0) {
            s.WinWidth = RoundEven(f.Width());
            s.WinHeight = RoundEven(f.Height());
        }
        // WindowMode becomes 0 for normal, 1 for maximised and 2 for maximised with FullScreen
        // set. A normal state with FullScreen set leaves the old value.
        if (state == 0 && s.FullScreen == 0)
            s.WindowMode = 0;
        else if (state == 2)
            s.WindowMode = s.FullScreen == 0 ? 1 : 2;

        const bool grips = !(state == 2 || s.FullScreen == 1);
        for (int i = 0; i < 8; ++i)
            show(f.fixed.picSizeGrip.at(std::size_t(i)), grips);

        lock.emplace(f);
        for (int i : {0, 1, 2, 6, 7})
            if (auto* g = f.fixed.picSizeGrip.at(std::size_t(i)))
                g->setTop(values.EdgeOffset);
        // Reset on each pass because stackFrames stores only an answer other than Middle; without
        // this the last pass's anchor would stay.
        f.pass.anchor = GridAnchor::Middle;

        HotJinglesDraw(s);
        if (s.MinimalView == 1)
            MinimalStripStage(f, s, init);
        else
            NormalPanelStage(f, s, init);

        if (auto* mic = f.fixed.btMicPush; mic)
            if (auto* led = f.fixed.MicOL)
                ui::geometry::move(led, ui::geometry::left(mic) + 60, ui::geometry::top(mic) + 60);

        TabDraw(s, s.ActiveTab);
        PlayModeIcons(s, f.grid());
        if (init) {
            show(f.fixed.VuL, true);
            show(f.fixed.VuR, true);
        }
        if (auto* src = f.fixed.lblVUSrc) {
            // When OutDevice[1] is 0 the label is hidden and VUchan goes back to 0, so a stale
            // choice does not survive.
            if (f.engine().graph.OutDevice[1] != 0) {
                src->setVisible(true);
                src->setCaption(s.VUchan == 1 ? "q" : "p");
            } else {
                src->setVisible(false);
                s.VUchan = 0;
            }
        }

        // Passed to MeterStage; the && below reads it after that call, so a flag set there skips
        // the second stacking.
        bool stacked = false;
        // A position that is none of the six leaves the meters and the frames as the last pass put them.
        if (MeterStage(f, s, init, stacked) && !stacked)
            stackFrames(f, s);

        f.fixed.lblPlayMode[0]->setTop(330);
        f.fixed.lblPlayMode[1]->setTop(f.fixed.lblPlayMode[0]->Top() + 165);
        DrawDisplay(s, f.grid(), f.values(), f.run(), f.display(), f.midi());
        // Needs the jingles frame at its final height, so it follows the stacking; TopLeds then
        // needs the buttons it places.
        placeGrid(f, s);

        TopLeds(s, -1);
        if (f.modifiers().SelectorsShown == -1)
            placeSelectionBoxes(f, s);

        // The LED sits 330 inside the button's right edge: left 1000 and width 900 give 1570.
        if (auto* taButton = f.fixed.b_tmAnJin)
            f.fixed.fx_LEDtmAnJin->setLeft(taButton->Left() + taButton->Width() - 330);
        UpdateJLblFont(s);
        // Released before the events are pumped. DoEvents can run other handlers, even another
        // FormDraw, so it stays last, when this pass has nothing left to do.
        lock.reset();
        if (values.RecallGridBusy != 1)
            settingsDialogLayout(values).endGridWait();
        ui::DoEvents();
    });
}

} // namespace sr::mainwindow

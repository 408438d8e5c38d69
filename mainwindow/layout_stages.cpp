/*
 * Moves, sizes and reparents the main window's controls from layouts computed elsewhere: each
 * stage measures in twips, fills an input struct, calls a compute function and writes the result
 * back. The normal panel and the minimal strip share one set of controls. An init pass hands these
 * over, either into the strip or back to their normal parents, and later passes touch a shared
 * control only while it sits in the container being laid out. The meter stage takes the heights of
 * strip and panel as input, so it has to follow the stage that sets them.
 */
#include "mainwindow/layout_stages.h"

#include <algorithm>
#include <array>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/meter_layout.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/minimal_strip.h"
#include "mainwindow/panel_layout.h"
#include "mainwindow/private_fonts.h"
#include "mainwindow/stop_tabs.h"
#include "peakbar/glowbar.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {

SettingsDialogLayout& settingsDialogLayout(const MainValues& values) {
    return Installed(values.dialogLayout);
}

namespace {

using namespace ui::geometry;

// Whole twips per device pixel, held at 1 or more so that the layout arithmetic is never given a
// pixel size of zero. At 96 dpi a pixel is 1440 / 96 = 15 twips.
std::int32_t px() {
    return std::max(RoundEven(ui::TwipsPerPixel()), 1);
}

// The arithmetic works in whole twips, so the four values are rounded one by one as they are read.
TwipRect rectOf(const QWidget* w) {
    return {RoundEven(left(w)), RoundEven(top(w)), RoundEven(width(w)), RoundEven(height(w))};
}

// Writes a computed rectangle back. A negative size is cut to 0, so a width of -30 in a very
// narrow window collapses the control; a control that is not there is skipped.
void place(QWidget* w, const TwipRect& r) {
    if (w)
        move(w, r.left, r.top, std::max(r.width, 0), std::max(r.height, 0));
}

// A lvButtons_H takes its weight through its own font style, 2 for bold and 0 for plain, so the
// QFont it receives carries only face and size. Other widgets take the weight from the QFont
// itself.
void setFont(QWidget* w, const QString& face, double points, bool bold) {
    if (!w)
        return;
    QFont q(face);
    q.setPointSizeF(points);
    if (auto* b = dynamic_cast<ui::lvButtons_H*>(w)) {
        b->setFont(q);
        b->setFontStyle(bold ? 2 : 0);
    } else {
        q.setBold(bold);
        w->setFont(q);
    }
}

// A control borrowed by the strip is moved only where the last "init" pass put it.
bool livesIn(const QWidget* w, const QWidget* container) {
    // Only the direct parent counts: a control nested deeper is reported as living elsewhere, and
    // so is a null on either side.
    return w && container && w->parentWidget() == container;
}

// The strip's optional element of a bit (nullptr for a value that is no element).
ui::lvButtons_H* stripElement(const MainControls& c, int bit) {
    // The position found in kStripBits picks the button here, so both arrays must keep the same
    // order; a new bit needs its button at the same index.
    const std::array<ui::lvButtons_H*, kStripBits.size()> byPosition = {
        c.ckTmAnn, c.b_tmAnJin, c.ckPlayStream, c.ckAutoRep, c.ckTouch, c.ckAutoMix, c.btMicPush, c.btMicTO};
    for (std::size_t i = 0; i < kStripBits.size(); ++i)
        if (kStripBits[i] == bit)
            return byPosition[i];
    return nullptr;
}

// h.tab is read only for "fraTab", where it must be a valid index of the tab frames; other
// containers are looked up by name.
QWidget* homeOf(frmMain& f, const ControlHome& h) {
    if (h.container == "fraTab")
        return f.fixed.fraTab[std::size_t(h.tab)];
    return f.control(QString::fromStdString(h.container));
}

// Takes the shared controls back from the strip by walking the table of normal homes. A negative
// coordinate or size in an entry leaves that side alone, an empty face leaves the font, and an
// entry whose control or home is not found is skipped.
void restoreHomes(frmMain& f, config::Settings& s) {
    f.fixed.fraTabMin->setVisible(false);
    for (const ControlHome& h : NormalViewHomes(s.DisplayJingleSearch == 1)) {
        QWidget* c = f.control(QString::fromStdString(h.name));
        QWidget* home = homeOf(f, h);
        if (!c || !home)
            continue;
        // The parent changes first because the coordinates set below are relative to it.
        setContainer(c, home);
        if (h.top >= 0)
            setTop(c, h.top);
        if (h.height >= 0)
            setHeight(c, h.height);
        if (h.left >= 0)
            setLeft(c, h.left);
        if (h.width >= 0)
            setWidth(c, h.width);
        if (!h.face.empty())
            setFont(c, QString::fromStdString(h.face), h.points, h.bold);
        if (h.show)
            c->setVisible(true);
    }
    // The message line holds a modifier's hint: shown over the date only while a modifier is held (the
    // key poll shows and hides it from then on), never left standing in an old text.
    if (auto* l = f.fixed.lblDispMessage) {
        const audio::EngineState& k = f.engine().state;
        const bool held = k.CtrlDown != 0 || k.ShiftDown != 0 || k.AltDown != 0;
        l->setVisible(held);
        // Date and time are only ever hidden here. With no modifier held their visibility stays as
        // it was.
        for (auto* d : {f.fixed.lblDate, f.fixed.lblTime})
            if (held && d)
                d->setVisible(false);
    }
    // From here on the hiding done by the strip's init pass is undone: palette name, tab buttons,
    // panel and microphone frame.
    if (auto* l = f.fixed.txtDisPal)
        l->setVisible(true);
    for (int i = 0; i < 4; ++i)
        f.fixed.ckTab[std::size_t(i)]->setVisible(true);
    f.fixed.fraPanelBorder->Move(0, 0);
    f.fixed.fraPanel->setVisible(true);
    f.fixed.fraMic->setVisible(true);
    // The strip's init pass hid the four tab frames as well, and the loop above shows only their
    // buttons, so the active tab is selected again.
    ChangeTab(s, f.grid(), s.ActiveTab);
    // The table of homes restores parent, place and font but no caption. Borrowed buttons still
    // carry the strip's glyph letters, such as "e" on btExit, so the texts are asked for again
    // after the move.
    startup::startupHooks().LnStrings("frmMain");
}

} // namespace

// Lays out the normal view for the current client size. An init pass first brings the controls
// home; then the tab area is computed and applied, and the panel's new width is divided into
// columns. The heights of panel and tab frames are kept, only their places and widths change.
void NormalPanelStage(frmMain& f, config::Settings& s, bool init) {
    if (init)
        restoreHomes(f, s);

    auto* panel = f.fixed.fraPanel;
    auto* mic = f.fixed.fraMic;
    TabAreaInput in;
    in.clientWidth = RoundEven(f.ScaleWidth());
    in.clientHeight = RoundEven(f.ScaleHeight());
    in.twipsPerPixel = px();
    in.micInUse = s.InputEnabled == 1 && s.DeviceSingleActive == 0;
    in.micWidth = RoundEven(mic->Width());
    in.panelHeight = RoundEven(panel->Height());
    in.tabButtonHeight = RoundEven(height(f.fixed.ckTab[0]));
    // This comes before the measurement below, because the tab area starts from the left edge of
    // fraTab[0]. An init pass resets it to 120 twips, 8 pixels at 96 dpi; other passes go on from
    // where the frame stands.
    if (init)
        for (int i = 0; i < 4; ++i)
            setLeft(f.fixed.fraTab[std::size_t(i)], 120);
    in.tabFrameLeft = RoundEven(left(f.fixed.fraTab[0]));
    const TabArea a = ComputeTabArea(in);
    for (int i = 0; i < 4; ++i) {
        place(f.fixed.ckTab[std::size_t(i)], a.tabButtons[std::size_t(i)]);
        QWidget* frame = f.fixed.fraTab[std::size_t(i)];
        move(frame, a.tabFrame.left, a.tabFrame.top, a.tabFrame.width);
        if (auto* b = f.fixed.fraTabBorder[std::size_t(i)]) {
            // The frame's height does not change in this stage, so the border is fitted to it only
            // on init, while the border's width follows on each pass.
            if (init)
                b->Move(0, 0, -1, height(frame));
            b->setWidth(width(frame));
        }
    }
    move(panel, a.panel.left, a.panel.top, a.panel.width);
    mic->setVisible(a.micVisible);
    // While the strip has borrowed the LED it shows and hides it by its own rule, so the LED is
    // touched here only inside the microphone frame.
    if (auto* led = f.fixed.MicOL; led && livesIn(led, mic))
        led->setVisible(a.micVisible);
    if (a.micVisible)
        move(mic, a.mic.left, a.mic.top);

    // The panel's five columns.
    const PanelColumns c = ComputePanelColumns(RoundEven(panel->Width()));
    if (auto* search = f.fixed.btSearch; livesIn(search, panel))
        search->setVisible(s.DisplayJingleSearch == 1);
    f.fixed.fraPanelBorder->Move(0, 0, panel->Width(), panel->Height());
    auto at = [&](QWidget* w, std::int32_t l) {
        if (livesIn(w, panel)) {
            setLeft(w, l);
            setWidth(w, c.buttonWidth);
        }
    };
    at(f.fixed.ckAutoRep, c.autoRepLeft);
    at(f.fixed.ckTouch, c.touchLeft);
    at(f.fixed.ckAutoMix, c.autoMixLeft);
    // btStop and btExit share one column. Only left edge and width are set, so their tops must
    // already keep them apart.
    at(f.fixed.btStop, c.stopLeft);
    at(f.fixed.btExit, c.stopLeft);
    for (QWidget* w : {f.fixed.btDn, f.fixed.btUp, f.fixed.btSearch})
        if (livesIn(w, panel))
            setWidth(w, c.buttonWidth);
    auto* display = f.fixed.picDispBack;
    if (livesIn(display, panel)) {
        display->setLeft(c.displayLeft);
        display->setWidth(c.displayWidth);
    }
    if (auto* msg = f.fixed.lblDispMessage) {
        msg->setLeft(f.fixed.lblDate->Left());
        // 120 twips of the display stay free beside the hint. A display 2000 wide gives 1880, and
        // one of 100 gives 0 instead of a negative width.
        msg->setWidth(std::max(0.0, display->Width() - 120));
    }

    if (init) {
        if (a.micVisible)
            f.fixed.fraMicBorder->Move(0, 0, mic->Width(), mic->Height());
        f.fixed.lblDate->setLeft(80);
        f.fixed.txtDisPal->setLeft(80);
    }
    gridLinks(f.grid()).TmAnnFormat();
}

// Lays out the single row of the minimal view. The inputs are the window's width, the settings and
// the main values, never the places of the controls, so the same window gives the same strip
// however often it runs. An init pass borrows the controls and hides the normal view's frames; the
// part after it runs on each pass.
void MinimalStripStage(frmMain& f, config::Settings& s, bool init) {
    auto* strip = f.fixed.fraTabMin;
    StripInput in;
    in.clientWidth = RoundEven(f.ScaleWidth());
    in.twipsPerPixel = px();
    in.displayJingleSearch = s.DisplayJingleSearch == 1;
    in.inputEnabled = s.InputEnabled == 1;
    in.wantedMask = MVWantedMask(s, f.values());
    in.order = s.MVElmtsOrder;
    in.hideMask = s.MVHideElmts;
    in.hiddenList = StripHiddenList(s.MVHideElmts);
    const StripLayout r = ComputeMinimalStrip(in);
    strip->setWidth(r.width);
    strip->setLeft(120);

    if (init) {
        strip->setVisible(true);
        // Borrows a button: new parent, the row's top edge, and a caption letter that has to be
        // drawn in kIconFace to appear as an icon.
        auto glyph = [&](ui::lvButtons_H* b, const char* g) {
            if (b) {
                setContainer(b, strip);
                b->setTop(120);
                b->setCaption(QString::fromLatin1(g));
                setFont(b, kIconFace, 30, false);
            }
        };
        glyph(f.fixed.btExit, "e");
        f.fixed.btExit->setVisible(true);
        setHeight(f.fixed.btExit, kStripButtonHeight);
        setWidth(f.fixed.btExit, 750);
        glyph(f.fixed.btSettings, "t");
        move(f.fixed.btSettings, 120, 120, 750, kStripButtonHeight);
        f.fixed.btSettings->setVisible(true);
        glyph(f.fixed.btStop, "s");
        // The present left edge is only passed through. The real one, r.stopLeft, is set further
        // down, and the display is treated the same way.
        move(f.fixed.btStop, left(f.fixed.btStop), 120, 750, kStripButtonHeight);
        f.fixed.btStop->setVisible(true);
        // The three loops over bits borrow each value from 1 to 128 once. A bit left out would
        // keep its normal parent, and the placing below would then pass over its button.
        for (int bit : {8, 16, 32})
            glyph(stripElement(f.fixed, bit), StripElementGlyph(bit));
        glyph(f.fixed.btUp, "p");
        glyph(f.fixed.btDn, "q");
        for (auto* b : {f.fixed.btUp, f.fixed.btDn}) {
            setHeight(b, kStripButtonHeight);
            b->setVisible(true);
        }
        if (auto* list = f.fixed.lstPal) {
            setContainer(list, strip);
            move(list, kStripPaletteListLeft, 120, -1, kStripButtonHeight);
            list->setVisible(true);
        }
        auto* display = f.fixed.picDispBack;
        setContainer(display, strip);
        move(display, left(display), 120, kStripDisplayWidth, kStripButtonHeight);
        display->setVisible(true);
        f.fixed.lblDispMessage->setVisible(false);
        f.fixed.txtDisPal->setVisible(false);
        for (int bit : {64, 128})
            glyph(stripElement(f.fixed, bit), StripElementGlyph(bit));
        if (auto* led = f.fixed.MicOL) {
            setContainer(led, strip);
            led->setVisible(true);
        }
        glyph(f.fixed.btSearch, "m");
        for (int bit : {1, 2, 4})
            glyph(stripElement(f.fixed, bit), StripElementGlyph(bit));
        for (int bit : kStripBits)
            setHeight(stripElement(f.fixed, bit), kStripButtonHeight);
        setHeight(f.fixed.btSearch, kStripButtonHeight);
        // Qt hides children together with their parent, so whatever the strip uses must have been
        // moved out of these frames; what stayed behind disappears with them.
        f.fixed.fraPanel->setVisible(false);
        f.fixed.fraMic->setVisible(false);
        for (int i = 0; i < 4; ++i) {
            f.fixed.fraTab[std::size_t(i)]->setVisible(false);
            f.fixed.ckTab[std::size_t(i)]->setVisible(false);
        }
    }

    // Every pass: sizes, the right-hand group, the elements that fit in the user's order.
    auto borrowed = [&](QWidget* w) -> QWidget* { return livesIn(w, strip) ? w : nullptr; };
    for (QWidget* b : {f.fixed.btUp, f.fixed.btDn, f.fixed.btSearch})
        if (QWidget* w = borrowed(b))
            setWidth(w, r.buttonWidth);
    for (std::size_t i = 0; i < kStripBits.size(); ++i) {
        if (QWidget* w = borrowed(stripElement(f.fixed, kStripBits[i]))) {
            setWidth(w, r.elementWidths[i]);
            // Each borrowed element is hidden first and only those in r.shown are shown again
            // below, so an element that no longer fits after a resize drops out.
            w->setVisible(false);
        }
        // MinBt uses the same positions as kStripBits, and its buttons get the element's width
        // whether or not the element itself has been borrowed.
        if (QWidget* m = f.fixed.MinBt[i])
            setWidth(m, r.elementWidths[i]);
    }
    if (QWidget* w = borrowed(f.fixed.btExit))
        setLeft(w, r.exitLeft);
    if (QWidget* w = borrowed(f.fixed.btStop))
        setLeft(w, r.stopLeft);
    if (QWidget* w = borrowed(f.fixed.picDispBack))
        setLeft(w, r.displayLeft);
    if (QWidget* w = borrowed(f.fixed.lstPal))
        setWidth(w, r.paletteListWidth);
    if (QWidget* w = borrowed(f.fixed.btUp))
        setLeft(w, r.upLeft);
    if (QWidget* w = borrowed(f.fixed.btDn))
        setLeft(w, r.dnLeft);
    if (QWidget* w = borrowed(f.fixed.btSearch)) {
        w->setVisible(r.searchVisible);
        if (r.searchVisible)
            setLeft(w, r.searchLeft);
    }
    for (const StripElement& e : r.shown)
        if (QWidget* w = borrowed(stripElement(f.fixed, e.bit))) {
            setLeft(w, e.left);
            w->setVisible(true);
        }
    // This waits until the loop above has settled which elements are shown, because the LED
    // follows the push button. isHidden asks for the button's own flag; isVisible would also be
    // false while the window itself is not on the screen.
    if (QWidget* led = borrowed(f.fixed.MicOL)) {
        QWidget* push = f.fixed.btMicPush;
        led->setVisible(push && !push->isHidden());
    }
    strip->setHeight(r.height);
    f.fixed.fraTabMinBorder->Move(0, 0, strip->Width(), strip->Height());
}

// Works on a full picture of the present places: meters, labels, borders and grid frames are read
// into `cur`, ComputeMeters derives the new picture from it and from the settings, and the result
// is written back.
bool MeterStage(frmMain& f, const config::Settings& s, bool init, bool& stacked) {
    auto* vuL = f.fixed.VuL;
    auto* vuR = f.fixed.VuR;
    auto* vu = f.fixed.fraVu;
    auto* jingles = f.fixed.fraJingles;
    auto* hot = f.fixed.fraHotJingles;
    auto* strip = f.fixed.fraTabMin;
    auto* display = f.fixed.picDispBack;
    auto* lblL = f.fixed.lblL;
    auto* lblR = f.fixed.lblR;
    auto* src = f.fixed.lblVUSrc;

    MeterPlaces cur;
    // The home is read from the meter's actual parent, and a parent other than the display counts
    // as the frame.
    cur.home = vuL->parentWidget() == display ? MeterHome::Display : MeterHome::Frame;
    cur.horizontal = vuL->Horizontal();
    cur.showPeak = vuL->ShowPeak();
    cur.metersVisible = !vuL->isHidden();
    cur.vuL = rectOf(vuL);
    cur.vuR = rectOf(vuR);
    cur.vu = rectOf(vu);
    cur.vuVisible = !vu->isHidden();
    cur.vuBorder = rectOf(f.fixed.fraVUBorder);
    cur.lblLLeft = RoundEven(lblL->Left());
    cur.lblLTop = RoundEven(lblL->Top());
    cur.lblRLeft = RoundEven(lblR->Left());
    cur.lblRTop = RoundEven(lblR->Top());
    cur.srcLeft = RoundEven(src->Left());
    cur.srcTop = RoundEven(src->Top());
    cur.srcPoints = src->FontSize();
    const TwipRect j = rectOf(jingles);
    cur.jinglesLeft = j.left;
    cur.jinglesTop = j.top;
    cur.jinglesWidth = j.width;
    cur.jinglesHeight = j.height;
    cur.hotTop = RoundEven(hot->Top());
    cur.hotVisible = !hot->isHidden();
    cur.stripTop = RoundEven(strip->Top());

    MeterInput in;
    in.vuPos = s.VUPos;
    in.init = init;
    in.width = RoundEven(f.ScaleWidth());
    in.height = RoundEven(f.ScaleHeight());
    in.stripHeight = RoundEven(strip->Height());
    in.panelHeight = RoundEven(f.fixed.fraPanel->Height());
    in.hotHeight = RoundEven(hot->Height());
    in.edgeOffset = f.values().EdgeOffset;
    in.hotJinglesPos = s.HotJinglesPos;
    in.minimalView = s.MinimalView == 1;
    in.minimalTop = s.MinimalTop == 1;
    in.joined = s.JoinedJButtons == 1;
    in.displayWidth = RoundEven(display->Width());
    const MeterResult r = ComputeMeters(in, cur);
    // Handed out before the early return, so the caller gets a value for `stacked` even when the
    // stage reports false.
    stacked = r.stacked;
    if (!r.ran)
        return false;
    const MeterPlaces& p = r.places;

    if (init) {
        QWidget* home = p.home == MeterHome::Display ? static_cast<QWidget*>(display) : vu;
        // Parent and direction change before the rectangles are applied below, since p.vuL and
        // p.vuR are relative to the new parent.
        for (auto* m : {vuL, vuR}) {
            setContainer(m, home);
            if (s.VUPos != "n")
                m->setHorizontal(p.horizontal); // exchanges width and height; the sizes follow below
            m->setShowPeak(p.showPeak);
            m->setVisible(p.metersVisible);
            // Keeps the meter in front of its new siblings where they overlap.
            m->raise();
        }
        src->setFontSize(p.srcPoints);
        SettingsDialogLayout& d = settingsDialogLayout(f.values());
        // An unset optional leaves that part of the settings dialog as it is.
        if (r.dialog.positionGlyph)
            d.showMeterPosition(*r.dialog.positionGlyph);
        if (r.dialog.peakOptionEnabled)
            d.enablePeakOption(*r.dialog.peakOptionEnabled);
        if (r.dialog.hideMeterOptions)
            d.hideMeterOptions();
    }
    place(vu, p.vu);
    vu->setVisible(p.vuVisible);
    place(f.fixed.fraVUBorder, p.vuBorder);
    // For position "n" the meters keep rectangle and direction, while frame, labels and jingle
    // grid are still written.
    if (s.VUPos != "n") {
        place(vuL, p.vuL);
        place(vuR, p.vuR);
    }
    lblL->Move(p.lblLLeft, p.lblLTop);
    lblR->Move(p.lblRLeft, p.lblRTop);
    src->Move(p.srcLeft, p.srcTop);
    // The computed height is used only when the frames are stacked; otherwise -1 goes in and
    // p.jinglesHeight plays no part.
    jingles->Move(p.jinglesLeft, p.jinglesTop, p.jinglesWidth, r.stacked ? p.jinglesHeight : -1);
    if (r.stacked) {
        hot->setVisible(p.hotVisible);
        if (p.hotVisible)
            hot->setTop(p.hotTop);
        if (s.MinimalView == 1)
            strip->setTop(p.stripTop);
        // Without an anchor in the result, the one already in f.pass stays in force.
        if (r.anchor)
            f.pass.anchor = *r.anchor;
    }
    return true;
}

} // namespace sr::mainwindow

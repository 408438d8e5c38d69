#include "mainwindow/display_layout.h"

#include <QApplication>
#include <algorithm>

#include "audio/engine_links.h"
#include "audio/level_meters.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/state_owner.h"
#include "core/status_icon.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/stop_tabs.h"
#include "palette/palette_save.h"
#include "palette/palette_state.h"
#include "platform/ui/list_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {

bool HundredthsFit(double outerWidth) {
    return outerWidth >= kHundredthsFitWidth;
}

bool HundredthsShown(bool dispCSec, bool fits, bool minimalView) {
    return (dispCSec && fits) || minimalView;
}

DisplayLines ComputeDisplayLines(bool paletteName, bool midiLine, double midiIconLeft, double panelHeight) {
    DisplayLines d;
    const double p = paletteName ? 180 : 0;
    const double m = midiLine ? 180 : 0;
    d.dateTop = p + 780;
    d.timeTop = d.messageTop = d.dateTop;
    d.midiDeviceTop = d.dateTop + 75 + m;
    d.midiIconTop = d.midiDeviceTop;
    d.led0Top = d.midiIconTop - 195;
    d.led0Left = midiIconLeft - 95;
    d.led1Top = d.led0Top + 75;
    d.led1Left = d.led0Left;
    d.height = p + m + 1095;
    d.togglesTop = d.height + 225;
    d.togglesHeight = std::max(0.0, panelHeight - d.height - 345);
    return d;
}

DisplayRow ComputeDisplayRow() {
    DisplayRow r;
    r.clock0 = 60;
    r.clockAmPm = r.clock0 - 75;
    double at = r.clock0 - 30; // lblPosMinC
    r.digits[0] = at;
    r.digits[1] = at += 435;
    r.digits[2] = at += 435;
    r.sepms = at += 405;
    r.digits[3] = at += 105;
    r.digits[4] = at += 435;
    r.sepsd = at += 405;
    r.digits[5] = at += 105;
    r.digits[6] = at += 435;
    r.playMode = r.digits[6] + 480;
    r.taAndStatus = r.playMode - 60;
    r.taAndStatusWithoutHundredths = r.digits[6] + 30;
    return r;
}

PlayModeGlyphs PlayModeIconGlyphs(bool minimalView, bool autoMixShown, bool autoRepShown, bool touchShown,
                                  int autoMix, int autorepeat, int touch) {
    PlayModeGlyphs g;
    if (!minimalView)
        return g;
    if (!autoMixShown)
        g.autoMix = autoMix == 1 ? "a" : "n";
    if (autoRepShown && touchShown)
        return g;
    g.repeatTouch = touch == 1 ? "v" : (autorepeat == 1 ? "r" : "w");
    return g;
}

std::string NotificationsPage(const std::string& siteUrl) {
    return siteUrl + "/support/ucp.php?i=ucp_notifications";
}

namespace {

StateOwner<DisplayState>& displayStateOwner() {
    static StateOwner<DisplayState> o;
    return o;
}

} // namespace

DisplayState& displayState() {
    return displayStateOwner().get();
}
void InstallDisplayState(DisplayState* state) {
    displayStateOwner().install(state);
}
DisplayState* InstalledDisplayState() {
    return displayStateOwner().installed();
}

namespace {
DisplayLinks* g_links = nullptr;
}
void InstallDisplayLinks(DisplayLinks* links) {
    g_links = links;
}
bool DisplayLinksInstalled() {
    return g_links != nullptr;
}
DisplayLinks& displayLinks() {
    return Installed(g_links);
}

namespace {

using namespace ui::geometry;

const char* const kDigits[7] = {"lblPosMinC", "lblPosMinD", "lblPosMin", "lblPosSecD",
                                "lblPosSecU", "lblPosMisD", "lblPosMisC"};

// The window the display belongs to: the grid's, or the main window before the grid is attached.
ui::Form& displayForm() {
    if (ui::Form* f = GridForm())
        return *f;
    return MainForm();
}

bool shown(const char* name) {
    QWidget* w = displayForm().control(QString::fromLatin1(name));
    return w && !w->isHidden();
}

void setLeftIf(QWidget* w, double l) {
    if (w && left(w) != l)
        setLeft(w, l);
}
void setTopIf(QWidget* w, double t) {
    if (w && top(w) != t)
        setTop(w, t);
}
void visibleIf(QWidget* w, bool on) {
    if (w && w->isHidden() == on)
        w->setVisible(on);
}

// MIDI line: the device is open, or MIDI is on and the line is not hidden while idle, or the open
// controller went away (the line says so until it is back).
bool midiLineShown(const config::Settings& s) {
    const GridMidi& m = gridMidi();
    const bool open = m.MIDIInOpen.bound() && m.MIDIInOpen.get() != 0;
    const bool lost = m.MIDIInLost.bound() && m.MIDIInLost.get() != 0;
    return ((s.MIDIAutoHide == 0 || lost) && s.MIDIEnabled == 1) || open;
}

void relayout() {
    startup::startupHooks().FormDraw("init");
}

} // namespace

void DrawDisplay() {
    Trap("frmMain.DrawDisplay", [&] {
        if (startup::programValues().MainNotReady == 1)
            return;
        ui::Form& f = displayForm();
        const config::Settings& s = config::settings();
        DisplayState& d = displayState();
        auto* display = f.get<ui::PictureBox>("picDispBack");
        auto* panel = f.get<ui::PictureBox>("fraPanel");
        if (s.MinimalView != 1) {
            d.CSecFits = HundredthsFit(f.frameGeometry().width() * ui::TwipsPerPixel()) ? 255 : 0;
            visibleIf(f.control("txtDisPal"), s.DisPalName == 1);
            const bool midi = midiLineShown(s);
            visibleIf(f.control("lblMIDIDevice"), midi);
            visibleIf(f.control("lblMIDIIcon"), midi);
            QWidget* icon = f.control("lblMIDIIcon");
            const DisplayLines l =
                ComputeDisplayLines(s.DisPalName == 1, midi, icon ? left(icon) : 75, panel->Height());
            setTopIf(f.control("txtDisPal"), l.paletteTop);
            setTopIf(f.control("lblDate"), l.dateTop);
            setTopIf(f.control("lblTime"), l.timeTop);
            setTopIf(f.control("lblDispMessage"), l.messageTop);
            setTopIf(f.control("lblMIDIDevice"), l.midiDeviceTop);
            setTopIf(icon, l.midiIconTop);
            for (int i = 0; i < 2; ++i)
                if (auto* led = f.get<ui::Label>("lblMIDILed", i)) {
                    if (led->FontSize() != 14)
                        led->setFontSize(14);
                    setTopIf(led, i == 0 ? l.led0Top : l.led1Top);
                    setLeftIf(led, i == 0 ? l.led0Left : l.led1Left);
                }
            if (display->Height() != l.height)
                display->setHeight(l.height);
            for (const char* name : {"ckAutoRep", "ckTouch", "ckAutoMix"})
                if (QWidget* w = f.control(name); w && w->parentWidget() == panel)
                    move(w, left(w), l.togglesTop, -1, l.togglesHeight);
        }
        if (s.VUPos == "d") {
            auto* vuL = f.control("VuL");
            setHeight(vuL, std::max(0.0, display->Height() - 120));
            setHeight(f.control("VuR"), height(vuL));
        }

        const DisplayRow r = ComputeDisplayRow();
        setLeftIf(f.control("lblClock", 0), r.clock0);
        setLeftIf(f.control("lblClock", 1), r.clockAmPm);
        setLeftIf(f.control("lblClock", 2), r.clockAmPm);
        for (int i = 0; i < 7; ++i)
            setLeftIf(f.control(kDigits[i]), r.digits[i]);
        setLeftIf(f.control("sepms"), r.sepms);
        setLeftIf(f.control("sepsd"), r.sepsd);
        setLeftIf(f.control("lblPlayMode", 0), r.playMode);
        setLeftIf(f.control("lblPlayMode", 1), r.playMode);
        const bool minimal = s.MinimalView == 1;
        const bool hundredths = HundredthsShown(s.DispCSec == 1, d.CSecFits == 255, minimal);
        const double status = hundredths ? r.taAndStatus : r.taAndStatusWithoutHundredths;
        setLeftIf(f.control("lblTa"), status);
        setLeftIf(f.control("lblErr"), status);
        visibleIf(f.control("lblPosMisC"), hundredths);
        auto hidden = [&](const char* name) {
            QWidget* w = f.control(name);
            return !w || w->isHidden();
        };
        visibleIf(f.control("lblPlayMode", 0), minimal && hidden("ckAutoMix") && MVElementOn(32));
        visibleIf(f.control("lblPlayMode", 1), minimal && ((hidden("ckTouch") && MVElementOn(16)) ||
                                                           (MVElementOn(8) && hidden("ckAutoRep"))));
    });
}

void PlayModeIcons() {
    Trap("frmMain.PlayModeIcons", [&] {
        const config::Settings& s = config::settings();
        const PlayModeGlyphs g =
            PlayModeIconGlyphs(s.MinimalView == 1, shown("ckAutoMix"), shown("ckAutoRep"), shown("ckTouch"),
                               s.AutoMix, s.Autorepeat, s.Touch);
        for (int i = 0; i < 2; ++i)
            if (auto* icon = displayForm().get<ui::Label>("lblPlayMode", i)) {
                const QString c = QString::fromStdString(i == 0 ? g.autoMix : g.repeatTouch);
                if (icon->Caption() != c)
                    icon->setCaption(c);
            }
    });
}

void ChangeVUchan() {
    Trap("frmMain.ChangeVUchan", [&] {
        config::Settings& s = config::settings();
        s.VUchan = s.VUchan == 1 ? 0 : 1;
        if (auto* src = GridControls().lblVUSrc)
            src->setCaption(s.VUchan == 1 ? "q" : "p");
    });
}

void ErrClick() {
    Trap("frmMain.ErrClick", [&] {
        auto* icon = GridControls().lblErr;
        if (!icon)
            return;
        const QString c = icon->Caption();
        startup::ProgramValues& v = startup::programValues();
        // Edits not yet written are saved from whatever glyph shows over the save glyph (a notice's aside).
        if (c == "f" || (ButtonEditsUnsaved() && c != "j" && c != "b")) {
            gridTimers().SaveTimer.setEnabled(false);
            palette::SaveMode = "save";
            grid().SearchBoxOpen = 0;
            gridLinks().hideSearchWindow();
            if (v.SettingsOpen == 1)
                gridLinks().settingsOK();
            QWidget* main = GridForm();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != main && w->isWindow() && w->isVisible() && !w->inherits("QMenu"))
                    w->hide();
            // Under the palette the buttons now hold: after New that is none, and the user names it.
            auto* list = GridControls().lstPal;
            const std::string& palette = config::settings().PaletteIndex;
            if (list && !list->Text().isEmpty() && !palette.empty()) {
                palette::SaveOpenPalette(config::settings(), palette);
            } else if (auto* box = GridControls().txtSave; !box || box->isHidden()) {
                ChangeTab(0);
                SavePal(1);
            }
        } else if (c == "j" || c == "b") {
            gridTimers().TimerNotif.setEnabled(false);
            icon->setCaption(QString());
            displayState().BrowserUrl = NotificationsPage(v.SiteUrl);
            ShellOpen(displayState().BrowserUrl, 1);
        }
        icon->setVisible(false);
        icon->setCaption(QString());
        if (config::settings().MinimalView == 1)
            for (int i = 0; i < 2; ++i)
                if (auto* p = GridControls().lblPlayMode[std::size_t(i)])
                    p->setVisible(true);
    });
}

void switchDisPalName() {
    Trap("frmMain.switchDisPalName", [&] {
        config::Settings& s = config::settings();
        if (s.MinimalView != 1 && s.LockDisPalName == 1)
            return;
        if (s.MinimalView == 1 && s.DateEnabled == 1) {
            displayState().DateHeld = 1;
            ClockUpdate();
        } else {
            s.DisPalName = s.DisPalName == 1 ? 0 : 1;
            displayLinks().setDisPalNameBox(s.DisPalName);
        }
        relayout();
    });
}

void switchDisPalNameRelease() {
    Trap("frmMain.switchDisPalNameRelease", [&] {
        const config::Settings& s = config::settings();
        if (s.MinimalView == 1 && s.DateEnabled == 1) {
            displayState().DateHeld = 0;
            ClockUpdate();
        }
    });
}

void lblTa_MouseDown() {
    Trap("frmMain.lblTa_MouseDown", [&] {
        if (config::settings().MinimalView != 1)
            return;
        displayState().TaLabelHeld = -1;
        ClockUpdate();
    });
}

void lblTa_MouseUp() {
    Trap("frmMain.lblTa_MouseUp", [&] {
        if (config::settings().MinimalView != 1)
            return;
        displayState().TaLabelHeld = 0;
        ClockUpdate();
    });
}

void ConnectDisplay(ui::Form& f) {
    auto press = [](int, int, float, float) { switchDisPalName(); };
    auto release = [](int, int, float, float) { switchDisPalNameRelease(); };
    auto both = [&](ui::MouseEvents* m) {
        if (!m)
            return;
        m->MouseDown = press;
        m->MouseUp = release;
    };
    both(f.get<ui::PictureBox>("picDispBack"));
    for (int i = 0; i < 3; ++i)
        both(f.get<ui::Label>("lblClock", i));
    for (const char* name : kDigits)
        both(f.get<ui::Label>(name));
    both(f.get<ui::Label>("sepms"));
    both(f.get<ui::Label>("sepsd"));
    for (int i = 0; i < 2; ++i)
        both(f.get<ui::Label>("lblPlayMode", i));
    if (auto* e = f.get<ui::Label>("lblErr")) {
        e->MouseDown = [](int, int, float, float) { ErrClick(); };
        e->MouseUp = release;
    }
    if (auto* ta = f.get<ui::Label>("lblTa")) {
        ta->MouseDown = [](int, int, float, float) { lblTa_MouseDown(); };
        ta->MouseUp = [](int, int, float, float) { lblTa_MouseUp(); };
    }
    for (const char* name : {"txtDisPal", "lblDate", "lblTime"})
        if (auto* l = f.get<ui::Label>(name))
            l->MouseDown = press;
    // The VU source indicator and the meters' labels switch the indicator while an auxiliary output plays.
    for (const char* name : {"lblL", "lblR", "lblVUSrc"})
        if (auto* l = f.get<ui::Label>(name))
            l->Click = [] { audio::MeterLabel_Click(); };
}

} // namespace sr::mainwindow

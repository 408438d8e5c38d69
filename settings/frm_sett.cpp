// The dialog's frame: load, keys, the scrolled panel and its focus guard, Help, Close and the opener.
#include "settings/frm_sett.h"
#include "mainwindow/main_values.h"
#include "settings/design_helpers.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/scrolled_panel.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/window_actions.h"
#include "midi/midi_dispatcher.h"
#include "platform/ui/events.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/no_focus.h"
#include "settings/backup_row.h"
#include "settings/dialog_state.h"
#include "settings/midi_options.h"
#include "settings/number_fields.h"

namespace sr::settings {
namespace {

constexpr const char* kSite = "frmSett";

// The caller supplies the dot: site(".TabSt_Click") gives frmSett.TabSt_Click.
std::string site(const char* procedure) {
    return std::string(kSite) + procedure;
}

} // namespace

// The order matters: controls are built, then named, then wired. Wiring dereferences the controls,
// and handlers such as DispColour_MouseDown look them up by object name. The state pointer is set
// before the body runs, since every accessor goes through it.
frmSett::frmSett(DialogState& state) : ui::Form(QStringLiteral("frmSett")), m_state(&state) {
    buildFrame();
    // Passed by reference through the four Interface builders, so each group can start where the
    // one before it ended.
    double top = 120;
    buildGeneral(top);
    buildColours(top);
    buildButtons(top);
    buildMeters(top);
    buildDisplayTab();
    buildMidiGroup();
    buildAudioTab();
    buildBackupRow();
    BuildSupportTab(*this);
    NameControls(*this);
    connectFrame();
    connectGeneral();
    connectColours();
    connectButtons();
    connectMeters();
    connectDisplay();
    connectMidi();
    connectAudio();
}

void frmSett::Form_Load() {
    ui::RemCtrlFocus(this, "Load");
    FillMIDIDeviceChoices(*this);
}

// Tab passes over what the window does not show (a work list parked outside it, the tabs not shown); the
// Interface panel's rows below its view are places for the focus, since the panel scrolls to them.
bool frmSett::focusNextPrevChild(bool next) {
    return ui::FocusNextShown(this, next, [this](const QWidget* w) { return picIntFrame->isAncestorOf(w); });
}

// Works out how far the panel has to be scrolled for the control to be in view with a margin of 8,
// then turns that into a scroll bar value from 0 to 1000. With a view of 400, a panel of 1000 and
// nothing scrolled, a control at 500 with height 20 needs 528 - 400 = 128 of the 600 available,
// which is 213.3 and is rounded up to 214.
void frmSett::showFocusedInPanel(QWidget* control) {
    // The control is null when the focus leaves the program, and this runs for focus changes
    // anywhere in it, so anything outside the panel is dropped here.
    if (!control || !picIntFrame->isAncestorOf(control))
        return;
    const int view = picIntContainer->height();
    const int room = picIntFrame->height() - view;
    // A panel no taller than its view cannot scroll; returning here also keeps room from being a
    // zero divisor below.
    if (room <= 0)
        return;
    const int top = control->mapTo(picIntFrame, QPoint(0, 0)).y();
    // The panel scrolls by moving up inside its container, so its negative y is the distance
    // already scrolled.
    const int shown = -picIntFrame->y();
    constexpr int kMargin = 8;
    int wanted = shown;
    if (top - kMargin < shown)
        wanted = top - kMargin;
    else if (top + control->height() + kMargin > shown + view)
        wanted = top + control->height() + kMargin - view;
    if (wanted == shown)
        return;
    // Rounded up toward the control, so that the panel's coarse steps still show it whole.
    const double step = 1000.0 * std::clamp(wanted, 0, room) / room;
    // Raised around setValue because ucScrollbarV_Change would otherwise call SetPicFocus and
    // could take the focus from the control that has just received it.
    m_scrollingToFocus = true;
    ucScrollbarV->setValue(int(wanted < shown ? std::floor(step) : std::ceil(step)));
    m_scrollingToFocus = false;
}

void frmSett::connectFrame() {
    btOK->Click.connect([this] { btOK_Click(); });
    btHelp->Click.connect([this] { btHelp_Click(); });
    TabSt->Click.connect([this](int) { TabSt_Click(); });
    ucScrollbarV->Change.connect([this] { ucScrollbarV_Change(); });
    // This hears every focus change of the application. Passing the dialog as context lets Qt drop
    // the connection when the dialog is destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        Trap(site(".showFocusedInPanel"), [this, now] { showFocusedInPanel(now); });
    });
    picIntFrame->MouseMove.connect(
        [this](int, int, float, float) { Trap(site(".picIntFrame_MouseMove"), [this] { SetPicFocus(); }); });
    // The focus guard's combo boxes: changeable only while focused, so a wheel turn scrolls the panel.
    for (ui::ComboBox* c :
         {cmbLang, cmbJLblFrmt, cmbJLblFont, cmbJRemLevPos, cmbJRemLevThickness, cmbJingRows, cmbJingCols,
          cmbHotJinglesRows, cmbHotJinglesPos, cmbHotJinglesHeight}) {
        c->GotFocus.connect([c] { c->setLocked(false); });
        c->LostFocus.connect([c] { c->setLocked(true); });
    }

    // Number fields: the shared editing behaviour; what each value does is its option's change handling.
    AttachNumberField(*TxtVUPeakDelay, UpDownVUPeakDelay, {true, true, 1, 10, "100", 100, 0, 5000});
    // The two level ranges are offset by one, 1 to 98 and 2 to 99, so for any middle level there
    // is a higher high level. closeDialog repairs to the same limits; change both places together.
    AttachNumberField(*TxtVUMid, UpDownVUMid, {false, true, 1, 10, "70", 1, 1, 98});
    AttachNumberField(*TxtVUHi, UpDownVUHi, {false, true, 1, 10, "90", 1, 2, 99});
    AttachNumberField(*TxtJLblSz, UpDownTxtJLblSz, {true, true, 1, 10, "12", 1, 6, 20});
    AttachNumberField(*TxtAmix, UpDownTxtAmix, {true, true, 10, 100, nullptr, 100, 100, 5000});
    AttachNumberField(*TxtWarTim, UpDownTxtWarTim, {false, true, 1, 10, "3", 1, 0, 59});
    AttachNumberField(*TxtAutoClJSearch, UpDownAutoClJSearch, {false, false, 0, 0, "0", 10, 0, 999});
    AttachNumberField(*TxtBlinksJSearch, UpDownBlinksJSearch, {false, false, 0, 0, "5", 1, 0, 999});
    // The whole text is selected on entry, so typing replaces the old separator.
    TxtJLblSep->GotFocus.connect([this] {
        TxtJLblSep->setSelStart(0);
        TxtJLblSep->setSelLength(int(TxtJLblSep->Text().size()));
    });

    // The warning time keeps its range while it is typed.
    auto warTim = [this] {
        // Text that is not a number leaves the stored time alone, so the box may be empty while it
        // is edited. Typing 75 stores 59 and rewrites the box; the Change this raises finds 59
        // within range and stops there.
        Trap(site(".TxtWarTim_Change"), [this] {
            const std::optional<long> v = NumberValue(TxtWarTim->Text().toStdString());
            if (!v)
                return;
            const long held = std::clamp<long>(*v, 0, 59);
            values().RemainWarn = std::int16_t(held);
            if (held != *v)
                TxtWarTim->setText(QString::number(held));
        });
    };
    TxtWarTim->Change.connect(warTim);

    // The auto-mix time and its slider follow each other; the slider's range is the box's.
    TxtAmix->Change.connect([this] {
        Trap(site(".TxtAmix_Change"), [this] {
            const std::optional<long> v = NumberValue(TxtAmix->Text().toStdString());
            if (!v)
                return;
            // Only a value above 10000 is rewritten in the box. A 0 is stored as 1 below while
            // this handler leaves the text alone; closeDialog repairs the text at the end.
            if (*v > 10000)
                TxtAmix->setText(QStringLiteral("10000"));
            const long ms = std::clamp<long>(*v, 1, midi::kAutoMixTimeMax);
            values().AutoMixTime = std::int16_t(ms);
            // Moved only when it differs, which keeps the box and the slider from setting each
            // other in turn without end.
            if (SlideAmix->Value() != ms)
                SlideAmix->setValue(int(ms));
        });
    });
    SlideAmix->DblClick.connect([this] {
        Trap(site(".SlideAmix_DblClick"), [this] {
            // The same 1500 is the fallback closeDialog uses for this box.
            SlideAmix->setValue(1500);
            TxtAmix->setText(QStringLiteral("1500"));
        });
    });
}

void frmSett::TabSt_Click() {
    // Changing tabs ends a running meter test, as closing the dialog does.
    Trap(site(".TabSt_Click"), [this] { ckTestVU->setValue(ui::vbUnchecked); });
}

void frmSett::ucScrollbarV_Change() {
    Trap(site(".ucScrollbarV_Change"), [this] {
        // A scroll made by the user takes the focus off a combo box; one made by
        // showFocusedInPanel must leave it there. The panel moves in both cases.
        if (!m_scrollingToFocus)
            SetPicFocus();
        ScrollPanel(picIntFrame, picIntContainer, ucScrollbarV->Value());
    });
}

// Once the focus has gone to picFocus, the combo box's LostFocus handler locks it again, so a
// wheel turn no longer changes its value.
void frmSett::SetPicFocus() {
    Trap(site(".SetPicFocus"), [this] { ParkFocusOffComboBox(this, picFocus); });
}

// Function keys are written as offsets from F1, so + 1 is F2, + 2 is F3, + 8 is F9 and + 9 is F10.
// A key handled here is set to 0 at the end, so the focused control does not receive it as well.
void frmSett::Form_KeyDown(int& keyCode, int shift) {
    Trap(site(".Form_KeyDown"), [&] {
        // In the shift mask 1 is Shift, 2 is Ctrl and 4 is Alt.
        const bool alt = (shift & 4) != 0;
        config::Settings& s = values();
        if (keyCode == ui::vbKeyF1 + 1) {
            btOK_Click();
        } else if (keyCode == ui::vbKeyF1 + 2) {
            links().JingSearch();
        } else if (keyCode == ui::vbKeyF1 + 8 && !alt) {
            btMinimalView_Click();
        } else if (keyCode == ui::vbKeyF1 + 8 && alt) {
            // Alt+F9 switches between joined and separate buttons. The flag and both gaps belong
            // together, and the layout is drawn only after all three are set.
            mainwindow::MainValues& v = windowValues();
            if (s.JoinedJButtons == 1) {
                s.JoinedJButtons = 0;
                s.HotJinglesGap = 0;
                v.ButtonGap = 120;
            } else {
                s.JoinedJButtons = 1;
                s.HotJinglesGap = 60;
                v.ButtonGap = 0;
            }
            startup().FormDraw("");
        } else if (keyCode == ui::vbKeyF1 + 9) {
            // Steps through 0, 1, 2 and back to 0; any value of 2 or more wraps. Selecting the
            // list entry then lets the combo box's own handler apply the position.
            s.HotJinglesPos = std::uint8_t(s.HotJinglesPos >= 2 ? 0 : s.HotJinglesPos + 1);
            cmbHotJinglesPos->setListIndex(s.HotJinglesPos);
        } else if (keyCode == ui::vbKeyEscape) {
            btOK_Click();
        } else {
            return; // Enter and every other key go on to the focused control
        }
        keyCode = 0;
    });
}

// A window-manager close (Alt+F4, the title bar's cross) ends as Close does, and the window stays for the
// next opening (its controls are wired once): a deleted window left SettingsOpen set and every later
// Settings press dead. The windows shown from it close first, each as its own close does.
void frmSett::Form_QueryUnload(int& cancel, int unloadMode) {
    // Only a close by the user is held back; an unload for another reason goes ahead.
    if (unloadMode != ui::vbFormControlMenu)
        return;
    // Set before the work below, so the window is kept even if one of the steps fails.
    cancel = 1;
    Trap(site(".Form_QueryUnload"), [this] {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow() && w->isVisible())
                w->close();
        btOK_Click();
        // closeDialog returns at once when SettingsOpen is already 0 and can stop early on an
        // error; the window is still hidden then.
        if (isVisible())
            Hide();
    });
}

void frmSett::btHelp_Click() {
    Trap(site(".btHelp_Click"), [this] { links().ShowShortcutList(); });
}

void frmSett::btOK_Click() {
    closeDialog(FocusAfterClose::MainWindow);
}

// The one way out for OK, F2, Escape and the window's cross. It repairs and stores the number
// fields, clears SettingsOpen, saves the file and then hides the dialog. SettingsOpen stays set
// during the repair, because setText runs change handlers and some handlers act only while the
// dialog is open.
void frmSett::closeDialog(FocusAfterClose focus) {
    DialogState& v = dialog();
    // A dialog that is already closed is left alone, so a second call neither stores nor saves
    // again.
    if (v.SettingsOpen == 0)
        return;
    Trap(site(".btOK_Click"), [this, &v, focus] {
        config::Settings& s = values();
        mainwindow::MVElmtsEditing = false;
        links().hideMinimalViewEditor();
        CancelBackup = true;
        // The rule holds the fallback text, the minimum and the maximum. The box is rewritten only
        // if its text changed, and the number comes from the repaired text, which must be numeric
        // because std::stol throws on anything else.
        auto repair = [](ui::TextBox* box, const CloseRule& rule) {
            const QString fixed = QString::fromStdString(RepairNumberText(box->Text().toStdString(), rule));
            if (fixed != box->Text())
                box->setText(fixed); // runs the box's change handling first
            return std::stol(fixed.toStdString());
        };
        s.RemainWarn = std::int16_t(repair(TxtWarTim, {"3", 0, 59}));
        s.AutoMixTime = std::int16_t(repair(TxtAmix, {"1500", 1, midi::kAutoMixTimeMax}));
        // An empty language box keeps the language already stored.
        if (!cmbLang->Text().isEmpty())
            s.Language = cmbLang->Text().toStdString();
        s.JLabelFontSize = std::uint8_t(repair(TxtJLblSz, {"12", 6, 20}));
        s.VUPeakDelay =
            config::SettingVariant::fromText(std::to_string(repair(TxtVUPeakDelay, {"100", 0, 5000})));
        s.VUMid = config::SettingVariant::fromText(std::to_string(repair(TxtVUMid, {"70", 1, 98})));
        s.VUHi = config::SettingVariant::fromText(std::to_string(repair(TxtVUHi, {"90", 2, 99})));
        ckTestVU->setValue(ui::vbUnchecked);
        s.ActiveSTab = std::uint8_t(TabSt->Tab());
        if (QWidget* main = startup().mainWindow())
            SetTopMostWindow(main, s.AlwaysOnTop);
        // Cleared before the save and the hide, so guarded handlers that run from here on no
        // longer change options.
        v.SettingsOpen = 0;
        gridState().ToolArmed = 0;
        // What was changed survives a crash of the session: the file is rewritten atomically, changed keys
        // only.
        config::SaveSRini(s, run(), Handed(v.save));
        if (focus == FocusAfterClose::NextWindow)
            return; // the caller hides the dialog once the next window has shown
        Hide();
        // The dialog is hidden first, then the main window is brought forward; there may be no
        // main window, hence the test.
        if (QWidget* main = startup().mainWindow()) {
            main->raise();
            main->activateWindow();
        }
    });
}

// Creates the form on first use and returns the same one afterwards. The state is handed over
// again each time because an existing form still holds the one from its earlier opener.
frmSett& Sett(DialogState& state) {
    frmSett& f = ui::form<frmSett>(state);
    f.hand(state);
    return f;
}
frmSett& Sett() {
    // A form that is being unloaded counts as absent, so no caller gets a reference to a dialog
    // about to go.
    frmSett* loaded = ui::formInstance<frmSett>().data();
    return Handed(loaded && !loaded->isUnloading() ? loaded : nullptr);
}
bool SettLoaded() {
    return ui::formLoaded<frmSett>();
}

void SettAsideForReload() {
    // A dialog 13000 wide or more stays open. This does not go through closeDialog, so the texts
    // in the boxes are not written over the restored settings.
    if (SettLoaded() && Sett().Width() < 13000) {
        Sett().Hide();
        Sett().dialog().SettingsOpen = 0;
    }
}

// This accessor and those below follow m_state at each call, so a state given through hand() takes
// effect at once. A returned reference should not be kept across such a change.
config::Settings& frmSett::values() const {
    return Handed(m_state->settings);
}
config::RunState& frmSett::run() const {
    return Handed(m_state->run);
}
startup::StartupHooks& frmSett::startup() const {
    return Handed(m_state->startup);
}
mainwindow::GridState& frmSett::gridState() const {
    return Handed(m_state->grid);
}
mainwindow::GridTimers& frmSett::timers() const {
    return Handed(m_state->timers);
}
mainwindow::MainValues& frmSett::windowValues() const {
    return Handed(m_state->mainValues);
}
mainwindow::ThemeState& frmSett::themeState() const {
    return Handed(m_state->theme);
}
mainwindow::DisplayState& frmSett::display() const {
    return Handed(m_state->display);
}
audio::EngineState& frmSett::engine() const {
    // This is the state inside the same object engineShared() returns, not a separate one.
    return Handed(m_state->engine).state;
}
audio::EngineShared& frmSett::engineShared() const {
    return Handed(m_state->engine);
}
SettingsLinks& frmSett::links() const {
    return Installed(m_state->links);
}
BackupButtonLinks& frmSett::backupLinks() const {
    return Installed(m_state->backupButtons);
}
SupportLinks& frmSett::supportLinks() const {
    return Installed(m_state->support);
}

void showHotJinglesPos(int index) {
    if (!SettLoaded())
        return;
    ui::ComboBox* c = Sett().cmbHotJinglesPos;
    // A position outside the list is ignored and the present selection stays.
    if (index >= 0 && index < c->ListCount())
        c->setListIndex(index);
}

void setFullScreenBox(int value) {
    // The test comes first because Sett() without a loaded dialog ends the program.
    if (SettLoaded())
        Sett().ckFullScreen->setValue(value);
}

} // namespace sr::settings

// The shortcut list window: its rows of key caps, the scrolled frame, its keys and the manual.
#include "settings/frm_shortcuts.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/scrolled_panel.h"
#include "core/widgets/window_utils.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"

namespace sr::settings {
namespace {

// Builds a window that draws a fixed table of shortcuts as key caps with descriptions and lets the
// user scroll through them. The constructor creates the controls from the table, loading moves the
// list into its container, and the scroll bar then shifts it there. ShowShortcutList hands over
// the run state before showing the window, because opening the manual needs the program folder
// held in it.
constexpr double kLeftColumn = 120, kRightColumn = 5760, kCapStep = 960, kDescOffset = 1005;

// One entry of the list, with positions measured inside picIntFrame. Its index names its controls
// and its language text, so an entry inserted in the middle would give the later rows the wrong
// translations. Index order is not screen order: F10 is entry 25 but sits at 3240, beside F11.
struct Row {
    // The second cap is null for a single key. The first must be set, since it is passed to keyCap
    // unchecked.
    const char* caps[2];
    double top;
    bool right;
    // A right-column text ends at 5760 + 1005 + 4500 = 11265, short of the scroll bar at 11355. A
    // second cap takes 960 off the width, leaving 3540, and so keeps the same edge.
    double descWidth, descHeight;
    const char* text;
};

// The rows by index; their texts stay when the language file has no "sclblSCDesc" + index.
constexpr Row kTable[frmShortcuts::kRows] = {
    {{"F1", nullptr}, 90, false, 4500, 480, "Opens this window, and open the manual"},
    {{"F2", nullptr}, 90, true, 4500, 480, "Open/closes the configuration settings"},
    {{"F3", nullptr}, 720, false, 4500, 480, "Opens the jingle search window"},
    {{"ALT", "F4"}, 720, true, 3540, 480, "Closes Stingrack"},
    {{"F5", nullptr}, 1350, false, 4500, 480, "Switch to 'Palettes' tab"},
    {{"F6", nullptr}, 1350, true, 4500, 480, "Switch to 'Time announce' tab"},
    {{"F7", nullptr}, 1980, false, 4500, 480, "Switch to 'Play stream' tab"},
    {{"F8", nullptr}, 1980, true, 4500, 480, "Switch to 'Options' tab"},
    {{"ALT", "F9"}, 2610, true, 3540, 480, "Toggles between spaced and joined jingle buttons"},
    {{"F11", nullptr}, 3225, true, 4500, 480, "Toggles between windowed, maximized modes and fullscreen"},
    {{"A", nullptr}, 4485, false, 4500, 480, "Assign a jingle"},
    {{"C", nullptr}, 4485, true, 4500, 480, "Toggles 'Jingle to play after' (Time announce)"},
    {{"E", nullptr}, 5115, false, 4500, 480, "New palette"},
    {{"F", nullptr}, 5115, true, 4500, 480, "Toggles 'Effects, Volume, Positions'"},
    {{"L", nullptr}, 5745, false, 4500, 480, "Toggles 'Loop/Sequential mode'"},
    {{"M", nullptr}, 5745, true, 4500, 480, "Toggles 'Auto mix'"},
    {{"N", nullptr}, 6375, false, 4500, 480, "Toggles 'Time announce'"},
    {{"R", nullptr}, 6375, true, 4500, 480, "Toggles 'Auto repeat'"},
    {{"S", nullptr}, 7005, false, 4500, 480, "Save current palette"},
    {{"T", nullptr}, 7005, true, 4500, 480, "Toggles 'Touch play'"},
    {{"ESC", nullptr},
     3870,
     false,
     4500,
     480,
     "STOP ALL / Closes the jingle search window / Closes this window"},
    {{"Ctrl", nullptr},
     7635,
     false,
     10140,
     1005,
     "Maintenir pour déplacer un jingle (premier clic sur le bouton, pas la case à cocher) pour sélectionner "
     "le "
     "jingle à déplacer, second clic pour sélectionner le bouton où copier le jingle sélectionné. Cliquer "
     "sur une "
     "ou plusieurs cases à cocher pour sélectionner plusieurs jingles, et clic droit sur une case cochée "
     "pour "
     "afficher le menu, pour changer le mode de lecture, la couleur ou effacer les boutons."},
    {{"Ctrl", "Shift"},
     8790,
     false,
     9180,
     525,
     "Hold to copy a single jingle to select (first click) the jingle to copy, second click to select the "
     "button "
     "where to copy the selected jingle."},
    {{"Ctrl", "ALT"}, 9435, false, 3540, 525, "Clears the jingle button and DELETE the jingle file"},
    {{"Shift", nullptr}, 9435, true, 4500, 480, "Rename a jingle"},
    {{"F10", nullptr}, 3240, false, 4500, 480, "Toggles between top, bottom and hidden Hot Jingles"},
    {{"F9", nullptr}, 2610, false, 4500, 480, "Toggles between normal, bottom and top minimalist views"},
    {{"F12", nullptr}, 10815, false, 4500, 480, "Toggles between windowed, maximized modes and fullscreen"},
};

// Entry 27 is F12, with the same text as F11. Its top of 10815 lies past the frame's height of
// 10080, so showing it would also need a taller frame or another place.
constexpr int kHiddenRow = 27;

// Adds the class name, so "Form_Load" is trapped as "frmShortcuts.Form_Load". A return inside the
// body leaves only the body, not the handler.
void site(const char* procedure, const std::function<void()>& body) {
    Trap(std::string("frmShortcuts.") + procedure, body);
}

// One key cap: a white rounded rectangle with the key's name on it.
void keyCap(frmShortcuts& w, const char* shape, const char* label, int index, double left, double top,
            const char* key) {
    auto* cap = w.add<ui::Shape>(QString::fromLatin1(shape), index, w.picIntFrame);
    cap->Move(left, top, 930, 540);
    cap->setShapeKind(4);
    cap->setBackStyle(1);
    cap->setBackColor(0xFFFFFF);
    auto* name = w.add<ui::Label>(QString::fromLatin1(label), index, w.picIntFrame);
    name->Move(left, top + 45, 930, 495);
    name->setAlignment(2);
    name->setBackStyle(0);
    name->setFontName(QStringLiteral("MS Sans Serif"));
    // The string_view compares characters, where the bare pointers would compare addresses. The
    // key must not be null.
    const bool shift = std::string_view(key) == "Shift";
    // The Shift cap shows an upward white arrow.
    name->setCaption(shift ? QStringLiteral("\u21E7") : QString::fromLatin1(key));
    name->setFontSize(shift ? 20.25 : 18);
    name->setFontBold(true);
    name->setAccessibleName(QString::fromLatin1(key));
}

} // namespace

frmShortcuts::frmShortcuts() : ui::Form(QStringLiteral("frmShortcuts")) {
    setCaption(QStringLiteral("List of keyboard shortcuts"));
    setFixedToolWindow();
    // Lets Form_KeyDown see a key before the focused button does, which swallowing it there
    // depends on.
    setKeyPreview(true);
    picIntContainer = add<ui::PictureBox>(QStringLiteral("picIntContainer"));
    // The viewport opens on whole rows: the F10 and F11 row ends it.
    picIntContainer->Move(0, 0, 11625, 3795);
    picIntContainer->setBorderStyle(0);
    // The list is designed outside its container; the load moves it in.
    picIntFrame = add<ui::PictureBox>(QStringLiteral("picIntFrame"));
    picIntFrame->Move(0, 3600, 11655, 10080);
    picIntFrame->setBorderStyle(0);
    picIntFrame->setAttribute(Qt::WA_TransparentForMouseEvents); // takes no clicks; a wheel turn scrolls
    ucScrollbarV = add<ui::ucScrollbar>(QStringLiteral("ucScrollbarV"));
    ucScrollbarV->setOrientation(Qt::Vertical);
    // The bar belongs to the form, not to the container, and covers the container's right edge:
    // 11355 + 255 = 11610 of 11625.
    ucScrollbarV->Move(11355, 30, 255, 3735);
    btHelp = add<ui::lvButtons_H>(QStringLiteral("btHelp"));
    btHelp->Move(2880, 3900, 2775, 735);
    btHelp->setCaption(QStringLiteral("Open the full manual"));
    btOK = add<ui::lvButtons_H>(QStringLiteral("btOK"));
    btOK->Move(5760, 3900, 2775, 735);
    btOK->setCaption(QStringLiteral("Close"));

    for (int i = 0; i < kRows; ++i) {
        const Row& r = kTable[i];
        const double first = r.right ? kRightColumn : kLeftColumn;
        keyCap(*this, "shKey", "lblKey", i, first, r.top, r.caps[0]);
        double last = first;
        if (r.caps[1]) {
            // The description follows the last cap. ALT and F4 in the right column put the second
            // cap at 5760 + 960 = 6720 and the text at 6720 + 1005 = 7725; with one cap the text
            // starts at 6765.
            last = first + kCapStep;
            keyCap(*this, "shKeyBis", "lblKeyBis", i, last, r.top, r.caps[1]);
        }
        auto* desc = add<ui::Label>(QStringLiteral("lblSCDesc"), i, picIntFrame);
        desc->Move(last + kDescOffset, r.top + 15, r.descWidth, r.descHeight);
        desc->setBackStyle(0);
        desc->setWordWrapValue(true);
        desc->setFontName(QStringLiteral("MS Sans Serif"));
        desc->setFontSize(9.75);
        // UTF-8 is needed here because the Ctrl row's text has accented letters.
        desc->setCaption(QString::fromUtf8(r.text));
    }
    // F12 has one cap, so no "Bis" controls exist at this index. A second cap on the hidden row
    // would need both of their names in this list.
    for (const char* name : {"shKey", "lblKey", "lblSCDesc"})
        need<QWidget>(QString::fromLatin1(name), kHiddenRow)->setVisible(false);

    btHelp->Click.connect([this] { btHelp_Click(); });
    btOK->Click.connect([this] { btOK_Click(); });
    ucScrollbarV->Change.connect([this] { ucScrollbarV_Change(); });
}

void frmShortcuts::Form_Load() {
    site("Form_Load", [this] {
        // The container must change first, since the position that follows is measured inside the
        // new one.
        ui::geometry::setContainer(picIntFrame, picIntContainer);
        picIntFrame->Move(-60, 0);
        ucScrollbarV->setRepeatDelay(300);
        ucScrollbarV->setMax(1000);
        // Reads Max back, so it has to follow setMax: a large step is 1000 / 5 = 200.
        ucScrollbarV->setLargeChange(ucScrollbarV->Max() / 5);
        ucScrollbarV->setWheelContainer(picIntContainer);
        ucScrollbarV->setSmoothScroll(0.2f);
        ucScrollbarV->setValue(0);
        ucScrollbarV->raise();
        reachByKeyboard();
    });
}

void frmShortcuts::ucScrollbarV_Change() {
    site("ucScrollbarV_Change", [this] { ScrollPanel(picIntFrame, picIntContainer, ucScrollbarV->Value()); });
}

void frmShortcuts::Form_KeyDown(int& keyCode, int) {
    site("Form_KeyDown", [&] {
        // The manual opens before the window hides, so a message about a missing manual appears
        // while the list is still shown.
        if (keyCode == ui::vbKeyF1) {
            openManual();
            Hide();
        } else if (keyCode == ui::vbKeyEscape) {
            Hide();
        }
    });
    // No control of the window sees a key, but for Tab and the keys that press the button Tab reached.
    const bool press = (keyCode == ui::vbKeySpace || keyCode == ui::vbKeyReturn) &&
                       dynamic_cast<ui::lvButtons_H*>(focusWidget());
    // Zero swallows the key. Return gets through while the Close button has the focus but is
    // dropped when no button has it; F1 and Esc are cleared too, after the work above.
    if (keyCode != ui::vbKeyTab && !press)
        keyCode = 0;
}

void frmShortcuts::btHelp_Click() {
    site("btHelp_Click", [this] {
        openManual();
        Hide();
    });
}

void frmShortcuts::btOK_Click() {
    site("btOK_Click", [this] {
        // Shown over the settings dialog, the focus goes back to it; a detour by the main window would
        // let a key act there in between.
        const bool handedBack = GivesFocusBack();
        Hide();
        // The pointer is empty when no main window was handed over or when it has since been
        // destroyed; the list then just hides.
        if (QWidget* main = m_main.data(); main && !handedBack) {
            main->raise();
            main->activateWindow();
        }
    });
}

void frmShortcuts::openManual() {
    const std::string& folder = Handed(m_run).programFolder;
    // The language's own manual when it is there, else the English one.
    std::string path = ManualPath(folder, LanguageIniText("shlpln"));
    // With the suffix "_FR" the first try is Stingrack_FR.html. When that file is missing the path
    // becomes Stingrack.html, which is checked in its turn before it is opened.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        path = ManualPath(folder, "");
    const QString shown = QString::fromStdString(path);
    if (!QFileInfo::exists(shown))
        ui::MsgBox(QStringLiteral("The manual was not found:\n%1\n\nIt is shipped in the program folder; "
                                  "reinstall Stingrack to get it back.")
                       .arg(shown),
                   ui::vbExclamation, ui::AppTitle());
    else if (!ui::Shell::OpenDocument(shown))
        ui::MsgBox(QStringLiteral("The manual could not be opened: no web browser took\n%1").arg(shown),
                   ui::vbExclamation, ui::AppTitle());
}

frmShortcuts& Shortcuts() {
    return ui::form<frmShortcuts>();
}

void ShowShortcutList(const config::Settings& settings, const config::RunState& run, QWidget* main) {
    Trap("frmMain.ShowShortcutList", [&settings, &run, main] {
        frmShortcuts& w = Shortcuts();
        // Done on each call and before Show, so F1 has its folder from the first key press. The
        // window keeps only the address of the run state, which must therefore outlive its use
        // here.
        w.hand(run, main);
        if (!w.isVisible()) {
            // An unset property reads as false. The flag is set only when there was a main window
            // to centre on, so a first showing without one leaves the centring to a later showing.
            const bool first = !w.property("_sr_placed").toBool();
            w.Show(ui::vbModeless, main);
            if (first && main) { // centred on the owner when it first shows
                w.move(main->frameGeometry().center() - QPoint(w.width() / 2, w.height() / 2));
                w.setProperty("_sr_placed", true);
            }
        }
        SetTopMostWindow(&w, settings.AlwaysOnTop);
        if (startup::ConsoleOpen())
            if (QWidget* c = startup::consoleWindow())
                SetTopMostWindow(c, 1);
        w.raise();
        w.activateWindow();
    });
}

std::string ManualPath(const std::string& programFolder, const std::string& suffix) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]*$"));
    // An empty suffix matches too and gives the plain name. A suffix such as "../x" fails on its
    // dot and slash and is dropped whole, so the result is again Stingrack.html.
    const bool usable = plain.match(QString::fromStdString(suffix)).hasMatch();
    return programFolder + "/Stingrack" + (usable ? suffix : std::string()) + ".html";
}

} // namespace sr::settings

/*
 * Puts the language's texts into the settings dialog, tab by tab, and into a few controls of other
 * windows that share them. Most of the work is done by tables of rows, each pairing a key with its
 * target controls, which the apply overloads look up and write. Drop-down lists go through a
 * separate helper, since they must be refilled and then set back to the stored setting. Two texts
 * are kept in the shared language table instead of being written to a control. Spoken names are
 * set last, after the captions of all the tabs.
 */
#include "language/settings_dialog_texts.h"

#include <initializer_list>
#include <utility>

#include "core/config/settings_values.h"
#include "language/lang_text.h"
#include "language/language_values.h"
#include "language/main_window_texts.h"
#include "language/support_texts.h"
#include "language/window_registry.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/form.h"
#include "platform/ui/ss_tab.h"

namespace sr::language {
namespace {

// A control of the settings dialog, or of another window when `window` is named.
struct Target {
    const char* control;
    int index = -1;
    // Null means the dialog being filled; a name makes apply look that window up through the
    // language table.
    const char* window = nullptr;
};

struct Row {
    const char* key;
    // A view of a temporary array that lasts until the apply call it is written in has ended; rows
    // must not be stored for later use.
    std::initializer_list<Target> targets;
};

// The common rule: a non-empty text becomes the caption of every target of its row, in order.
void apply(TextTargets& own, const std::string& text, std::initializer_list<Target> targets) {
    if (text.empty())
        return;
    for (const Target& target : targets) {
        if (target.window) {
            // A window that is not found gives a null form, and caption then does nothing, so the
            // remaining targets of the row are still written.
            own.of(LanguageWindow(own.table(), target.window)).caption(target.control, text, target.index);
        } else {
            own.caption(target.control, text, target.index);
        }
    }
}

// Rows are handled in the order written. If two rows name the same control, the later one with a
// non-empty text decides what it shows.
void apply(TextTargets& t, std::initializer_list<Row> rows) {
    for (const Row& row : rows)
        apply(t, LangText(row.key), row.targets);
}

// A drop-down list refilled from its key (or its built-in items), then set to its setting's position,
// which runs the list's own selection handler once.
void list(TextTargets& t, const char* key, const char* control, std::string_view builtin, int position) {
    const std::string text = LangText(key);
    // The built-in items are passed twice for two cases: as the whole list when the key has no
    // text, and as the source of missing items when a translation has too few. A translation
    // "Masqué,Gauche" for kBuiltinJNumbPos is thus completed from the built-in items. The view of
    // text is valid only during this call.
    t.listItems(control, text.empty() ? builtin : std::string_view(text), builtin, position);
}

void frame(TextTargets& t) {
    if (const std::string title = LangText("sfrmSett"); !title.empty())
        t.windowTitle(title);
    // Null when the dialog or its tab control is missing. The loop below then sets no tab
    // captions, but the button texts and shlpln after it are still handled.
    auto* tabs = t.form() ? t.form()->get<ui::SSTab>(QStringLiteral("TabSt")) : nullptr;
    // The tab number is also the end of its key, "sTabSt0" to "sTabSt3". A fifth tab would need a
    // new bound here as well as a key "sTabSt4".
    for (int tab = 0; tab < 4; ++tab) {
        std::string text = LangText("sTabSt" + std::to_string(tab));
        if (text.empty() || !tabs)
            continue;
        if (tab == 0)
            text += " "; // the first tab's design caption ends in a blank as well
        tabs->setTabCaption(tab, QString::fromStdString(text));
    }
    // One OK text serves this dialog and the audio-devices window, and also becomes the Close
    // caption of the minimal-view element window. These are separate windows, so the other two
    // targets carry a window name and an explicit -1 for the index.
    apply(t, {{"sbtOK", {{"btOK"}, {"btOK", -1, "frmMixer"}, {"btClose", -1, "frmMinViewElmts"}}},
              {"sbtHelp", {{"btHelp"}}}});
    t.table().shlpln = LangText("shlpln"); // never the suffix of the language used before
}

void displayAndMidiTab(TextTargets& t) {
    const config::Settings& s = t.settingValues();
    apply(t, {{"fxbtAddFXpreset", {{"btAddDISPpreset"}, {"btAddVUpreset"}}},
              {"fxbtDelFXpreset", {{"btDelDISPpreset"}, {"btDelVUpreset"}, {"btMIDIDelete"}}},
              {"slblDDformat", {{"lblDDformat"}}},
              {"slblTDformat", {{"lblTDformat"}}},
              {"slblDispBackground", {{"lblDispBackground"}}},
              {"slblDTCol", {{"lblDTCol"}}},
              {"slblCDCol", {{"lblCDCol"}}},
              {"slblRemWar", {{"lblRemWar"}}},
              {"slblWarnAll", {{"ckWarnAll"}}},
              {"slblBlinkWarn", {{"lblBlinkWarn"}}}});
    // Setting the position runs the list's selection handler, so that handler runs here, after the
    // captions above have been written and before those below.
    list(t, "scmbBlinkTargets", "cmbBlinkTarget", kBuiltinBlinkTargets, s.BlinkTarget);
    // Elements of one control array can take unrelated keys: ckClockEnabled(0) is the clock and
    // ckClockEnabled(1) the date. The index in a row must match the element on the form, or a text
    // lands on the wrong check box.
    apply(t, {{"slblRemCol", {{"lblRemCol"}}},
              {"sckDispCSec", {{"ckDispCSec"}}},
              {"sckClockEnabled", {{"ckClockEnabled", 0}}},
              {"sckDateEnabled", {{"ckClockEnabled", 1}}},
              {"sckDisPalName", {{"ckDisPalName"}}},
              {"sckLockDisPalName", {{"ckLockDisPalName"}}},
              {"slblColPal", {{"lblColPal"}}},
              {"slblDispColSet", {{"lblDispColSet"}}},
              {"sMIDIEnable", {{"ckMIDIEnable", 0}}},
              {"sMIDIAutoHide", {{"ckMIDIEnable", 1}}},
              {"sbtMIDIoutReset", {{"btMIDIOutReset"}}},
              {"sMIDIOutFixedEnable", {{"ckMIDIEnable", 2}}},
              {"slblMIDIOutFixedChan", {{"lblMIDIOutFixed", 0}}},
              {"slblMIDIpresets", {{"lblMIDIpresets"}}},
              {"sbtMIDIcopy", {{"btMIDICopy"}}}});
}

// Besides captions, this sets a window title and the process priority names in the shared table.
// The caption of btSound depends on the main window's text state: while the announcer file is
// found, the row for the missing file is not applied and the button is left alone.
void audioTab(TextTargets& t) {
    apply(t, {{"slblGenVol", {{"lblGenVol"}}}});
    if (const std::string devices = LangText("sbtDevices"); !devices.empty()) {
        t.caption("btDevices", devices);
        // The button and the window it is named after share one text. The title gets two leading
        // spaces from windowTitle, the button does not.
        t.of(LanguageWindow(t.table(), "frmMixer")).windowTitle(devices);
    }
    apply(t, {{"slblTasig", {{"lblTasig"}}}});
    // The signal's box names the missing file only while the file is missing.
    if (!mainTextState(t.table()).timeAnnouncerFound())
        apply(t, {{"errMissFile", {{"btSound"}}}});
    apply(t, {{"slblAmx", {{"lblAmx"}}},
              {"sckLogFadeOut", {{"ckLogFadeOut"}}},
              {"slblSampleDirLab", {{"lblSampleDirLab"}}},
              {"sfbtSelect", {{"btBrowseSampleDir"}}},
              {"sfbtReset", {{"btResetSampleDir"}}},
              {"sckImportFiles", {{"ckImportFiles"}}},
              {"sckOpenReloc", {{"ckOpenReloc"}}},
              {"sckAutoSave", {{"ckAutoSave"}}},
              {"sbtExport", {{"btExport"}}},
              {"sbtImport", {{"btImport"}}},
              {"sbtPurge", {{"btPurge"}}},
              {"slblProcPri", {{"lblProcPri"}}}});
    LanguageValues& values = t.table();
    // The built-in names go in first, so a language without this key does not keep the names of
    // the language loaded before it. A non-empty text then replaces the whole string; unlike the
    // drop-down lists, a short translation is not completed here.
    values.sProcPrio = std::string(kBuiltinProcPrio);
    if (std::string names = LangText("sProcPrio"); !names.empty())
        values.sProcPrio = std::move(names);
    apply(t, {{"sCkErrLog", {{"CkErrLog"}}}, {"sbtClearLog", {{"btClearLog"}}}});
}

// Captions and lists alternate in the order of the calls below. Each list call selects the stored
// position and so may run a handler in the middle of the fill.
void interfaceTab(TextTargets& t) {
    const config::Settings& s = t.settingValues();
    apply(t, {{"slblOverallApp", {{"lblOverallApp"}}},
              {"slblLang", {{"lblLang"}}},
              {"sbtLangEditor", {{"btLangEditor"}}},
              {"sckOnTop", {{"ckOnTop"}}},
              {"sckConfirmExit", {{"ckConfirmExit"}}},
              {"sckFullScreen", {{"ckFullScreen"}}},
              {"sbtMinimalView", {{"btMinimalView"}}},
              {"sckShutdownOnQuit", {{"ckShutdownOnQuit"}}},
              {"sckHoldExitToShutDown", {{"ckHoldExitToShutDown"}}},
              {"sckDisplayJingleSearch", {{"ckDisplayJingleSearch"}}},
              {"sckResultsInSearch", {{"ckResultsInSearch"}}},
              {"slblAutoClJSearchSec", {{"lblAutoClJSearchSec"}}},
              {"slblJSearchBlinks", {{"lblJSearchBlinks"}}},
              {"sckCenterLstPal", {{"ckCenterLstPal"}}},
              {"sckLoopLstPal", {{"ckLoopLstPal"}}},
              {"sckBringPalTab", {{"ckBringPalTab"}}},
              {"sckDarkLstPal", {{"ckDarkLstPal"}}},
              {"sckRevLstPalCol", {{"ckRevLstPalCol"}}},
              {"sckDarkMode", {{"ckDarkMode"}}},
              {"slblDarkModeText", {{"lblDarkModeText"}}},
              {"slblBtnColors", {{"lblBtnColors"}}}});
    // The colour labels take the main window's names of the tools and toggles they colour.
    const char* const colourKeys[] = {
        "mckPlayStopI", "mckNoStopI", "mckAutoRepI", "mckTouchI", "mmnuLoop", "mmnuSeq",       "mckFXI",
        "mckColorI",    "mTabCt1",    "mckAutoMixA", "mckAssign", "mbtSave",  "slblTOEnabled", "slblMinOn"};
    // The place in colourKeys is the index of the label: lblCol(0) takes "mckPlayStopI" and
    // lblCol(13) takes "slblMinOn". A key inserted in the middle shifts all later labels, so the
    // order must follow the control array.
    for (int item = 0; item < int(std::size(colourKeys)); ++item)
        apply(t, LangText(colourKeys[item]), {{"lblCol", item}});
    // The key for lblJTextCB is chosen while filling: DarkMode 1 takes "slblJTextCBDM", other
    // values take "slblJTextCB". The text for "slblBackground" goes to two labels, one for dark
    // mode and one for the playing colour.
    apply(t, {{"slblJPlayingColorText", {{"lblJPlayingColorText"}}},
              {"slblBrightTresh", {{"lblBrightTresh"}}},
              {"slblJBtn", {{"lblJBtn"}}},
              {"slblBackground", {{"lblDarkModeBG"}, {"lblJPlayingColorBG"}}},
              {"slblJColors", {{"lblJColors"}}},
              {"slblJSize", {{"lblJSize"}}},
              {"slblText", {{"lblJText"}, {"lblJPlayingColorText"}}},
              {s.DarkMode == 1 ? "slblJTextCBDM" : "slblJTextCB", {{"lblJTextCB"}}},
              {"slblColForeCB", {{"lblColForeCB"}}},
              {"slblJNumbPos", {{"lblJNumbPos"}}}});
    list(t, "scmbJNumbPos", "cmbJNumbPos", kBuiltinJNumbPos, s.JNumbPos);
    // The labels of the palette sizes form one array, lblJingPerPal, fed by several keys.
    // "sJinglesRows" fills elements 1 and 4, so both rows labels change with one translation.
    apply(t, {{"slblJLblFrmt", {{"lblJLblFrmt"}}},
              {"slblJLblSep", {{"lblJLblSep"}}},
              {"sckJDispDuration", {{"ckJDispDuration"}}},
              {"sckJU2Sp", {{"ckJU2Sp"}}},
              {"sckJoinedJButtons", {{"ckJoinedJButtons"}}},
              {"slblJLblFont", {{"lblJLblFont"}}},
              {"slblJinglesPerPalettes", {{"lblJingPerPal", 0}}},
              {"sJinglesRows", {{"lblJingPerPal", 1}, {"lblJingPerPal", 4}}},
              {"sJinglesCols", {{"lblJingPerPal", 2}}},
              {"slblHotJingles", {{"lblJingPerPal", 3}}},
              {"slblHotJinglesHeight", {{"lblJingPerPal", 5}}},
              {"ErrorSending", {{"lblJingPerPal", 22}}}});
    list(t, "sHotJinglesPos", "cmbHotJinglesPos", kBuiltinHotJinglesPos, s.HotJinglesPos);
    // The setting is a position, not a text, so a translation must keep the order of the built-in
    // items: JLabelFormat 2 selects "UPPERCASE NAME" in English and whatever stands third in
    // another language.
    list(t, "scmbJLblFrmts", "cmbJLblFrmt", kBuiltinJLblFrmts, s.JLabelFormat);
    apply(t, {{"slblJLblSt", {{"lblJLblSz"}}},
              {"sckJFontBold", {{"ckJFontBold"}}},
              {"sckJFontItalic", {{"ckJFontItalic"}}},
              {"slblJPlayingColor", {{"lblJPlayingColor"}}},
              {"slblJPlayingColorAnotherPal", {{"lblJPlayingColorAnotherPal"}}},
              {"slblJRemLev", {{"lblJRemLev"}}}});
    list(t, "scmbJRemLevPos", "cmbJRemLevPos", kBuiltinJRemLevPos, s.JRemLevPos);
    apply(t, {{"slblJRemLevThickness", {{"lblJRemLevThickness"}}}});
    list(t, "sJRemLevThickness", "cmbJRemLevThickness", kBuiltinJRemLevThickness, s.JRemLevThickness);
    apply(t, {{"slblBtnBright", {{"lblBtnBright"}}},
              {"sckInhibSpBar", {{"ckInhibSpBar"}}},
              {"slblVUmeters", {{"lblVUmeters"}}},
              {"sbtVUPos", {{"btVUPos", 0}}},
              {"sckTestVU", {{"ckTestVU"}}},
              {"sckVUGradient", {{"ckVUgradient"}}},
              {"sckVUSolid", {{"ckVUsolid"}}},
              {"sckVUPeak", {{"ckVUpeak"}}},
              {"slblVUPeakDelayms", {{"lblVUPeakDelayms"}}},
              {"slblVUBackground", {{"lblVUBackground"}}},
              {"slblVUpreset", {{"lblVUpreset"}}},
              {"slblVUspeed", {{"lblVUspeed"}, {"lblDispspeed"}}},
              {"sckVUresidual", {{"ckVUresidual"}}}});
}

} // namespace

// Names of controls that no caption of their own names.
void spokenNames(TextTargets& t) {
    // Several keys here also serve as captions elsewhere, such as "sTabSt2", which names the
    // scroll bar after its tab. The pairs are spelled out because the loop could not deduce a type
    // from bare braces. A Delete button gets its name only when both texts exist: the label of its
    // list, passed through nameFromLabel, then ": " and the Delete text.
    for (auto [key, control] :
         {std::pair{"sVULowCol", "picLowlvl"}, std::pair{"sVUMidCol", "picMidlvl"},
          std::pair{"sVUHiCol", "picHilvl"}, std::pair{"sVUMidLevel", "TxtVUMid"},
          std::pair{"sVUHiLevel", "TxtVUHi"}, std::pair{"sJRemLevBg", "ColJRemLevBg"},
          std::pair{"sJRemLevBgPl", "ColJRemLevBgPl"}, std::pair{"sTabSt2", "ucScrollbarV"},
          std::pair{"sMIDIOutFixedEnable", "cmbMIDIOutFixedDevsGUI"},
          std::pair{"sckImportFiles", "txtImportFolderName"}})
        if (const std::string text = LangText(key); !text.empty())
            t.accessibleName(control, text);
    // The two Delete buttons of one tab are told apart by the list they delete from.
    if (const std::string del = LangText("fxbtDelFXpreset"); !del.empty())
        for (auto [list, button] :
             {std::pair{"slblDispColSet", "btDelDISPpreset"}, std::pair{"slblMIDIpresets", "btMIDIDelete"}})
            if (const std::string from = LangText(list); !from.empty())
                t.accessibleName(button,
                                 ui::nameFromLabel(QString::fromStdString(from)).toStdString() + ": " + del);
}

// An error thrown by one step, such as a caption refused by its control, leaves the steps after it
// undone, so part of the dialog may then be in the new language and part in the old.
void FillSettingsDialogTexts(TextTargets& t) {
    frame(t);
    displayAndMidiTab(t);
    audioTab(t);
    interfaceTab(t);
    // The Support tab lies on the same form, so its block gets the same targets.
    FillSupportTabTexts(t);
    spokenNames(t);
}

} // namespace sr::language

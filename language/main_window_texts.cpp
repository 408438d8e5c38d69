/*
 * Fills the main window's menus, captions, accessible names and date-name lists from the current
 * language section. Simple captions go through plain and its menu variants, which skip an empty
 * text; others are chosen or built from the settings, the MainTextState or a control's colour.
 * Order counts, because some targets are written more than once and the last non-empty text stays.
 * The day and month lists go into LanguageValues, not into controls.
 */
#include "language/main_window_texts.h"

#include "core/config/settings_values.h"
#include "core/installed.h"
#include "language/lang_text.h"
#include "language/language_values.h"
#include "language/main_window_compose.h"
#include "language/text_targets.h"

namespace sr::language {
namespace {

// Every read of the block: the current section, no built-in text.
std::string text(std::string_view key) {
    return LangText(key);
}

// The common rule: a non-empty text becomes the caption of the control it names.
void plain(TextTargets& t, std::string_view key, std::string_view control, int index = -1) {
    const std::string s = text(key);
    if (!s.empty())
        t.caption(control, s, index);
}

void plainMenu(TextTargets& t, std::string_view key, std::string_view menu) {
    const std::string s = text(key);
    if (!s.empty())
        t.menuCaption(menu, s);
}

// The menu shows the toggle's caption on one line with its ampersands doubled, a conversion
// plainMenu does not make.
void toggleMenu(TextTargets& t, std::string_view key, std::string_view menu) {
    const std::string s = text(key);
    if (!s.empty())
        t.menuCaption(menu, MenuToggleText(s));
}

// A toggle and the context-menu entry that repeats it.
void toggleAndMenu(TextTargets& t, std::string_view key, std::string_view control, std::string_view menu) {
    const std::string s = text(key);
    if (s.empty())
        return;
    // The toggle gets the text as read, line-break marks included; only the menu copy is
    // converted.
    t.caption(control, s);
    t.menuCaption(menu, MenuToggleText(s));
}

void listValue(std::string& value, std::string_view builtin, std::string_view key) {
    // Starts from the built-in list on every fill, so that a language without the key does not
    // keep the list of the language before it.
    value = std::string(builtin);
    std::string s = text(key);
    if (!s.empty())
        value = std::move(s);
}

} // namespace

MainTextState& mainTextState(const LanguageValues& table) {
    return Installed(table.mainText);
}

void FillMainWindowTexts(TextTargets& t) {
    const config::Settings& s = t.settingValues();
    // Fetched before the first write, as the state has to be set before any fill.
    MainTextState& state = mainTextState(t.table());

    plainMenu(t, "mmnuMIDI", "mnuMIDI");
    plainMenu(t, "mmnuAss", "mnuAss");
    plainMenu(t, "mmnuClr", "mnuClr");
    if (const std::string dir = text("mmnuASDir"); !dir.empty())
        t.menuCaption("mnuASDir", SampleDirMenuText(dir, s.SampleDir));
    // Builds the key and the menu name from one stem: JPath reads mmnuJPath and writes mnuJPath.
    for (const char* name : {"JPath", "Copy", "Cut", "Paste", "Rename", "Reloc", "Col"})
        plainMenu(t, std::string("mmnu") + name, std::string("mnu") + name);
    for (const char* name : {"Loop", "Seq", "Ta", "FX", "NoStop"})
        toggleMenu(t, std::string("mmnu") + name, std::string("mnu") + name);

    plain(t, "mlblL", "lblL");
    plain(t, "mlblR", "lblR");
    plain(t, "mckAssign", "ckAssign");
    plain(t, "mbtSave", "btSave");
    plain(t, "mlblPalNameCar", "PalNameCar");
    plain(t, "mbtDelpal", "btDelPal");
    plain(t, "mbtNew", "btNew");
    plain(t, "mlblMinute", "lblMinute");
    plain(t, "mlblSecond", "lblSecond");
    plain(t, "mlblDelay", "lblDelay");

    // Only the start-up call runs while MainNotReady is set: the note about the missing sound file shows
    // until the first full layout writes the plain text.
    {
        const std::string announce = text("mckTmAnn");
        // The note is written even when mckTmAnn has no text; in the normal case an empty text
        // leaves the caption alone.
        const bool missing = state.mainNotReady() && !state.timeAnnouncerFound();
        if (missing)
            t.caption("ckTmAnn", TimeAnnounceCaption(announce, true, LangTextOfLanguage(s, "errMissFile")));
        else if (!announce.empty())
            t.caption("ckTmAnn", announce);
    }
    plain(t, kProbeKey, "b_tmAnJin");
    plain(t, "mlblRemLoc", "lblRemLoc");
    plain(t, "fxlblVol", "lblVoleLive");
    // The effects editor's block also writes this caption, from fxCkAutoDuck, so the block that
    // last had a text for it decides. In a run of all windows frmFX comes before frmMain.
    plain(t, "mckAutoDuckLive", "ckAutoDuckLive");
    {
        const ui::OleColor theme = state.themeBackColor();
        const std::optional<ui::OleColor> back = t.backColor("ckPlayStream");
        // The toggle's own back colour tells whether the source plays: any colour but the theme's
        // means it does, and no colour at all counts as not playing.
        const bool playing = back && *back != theme;
        plain(t, PlayStreamKey(s.MinimalView != 0, playing), "ckPlayStream");
    }
    plain(t, "mckMixByTa", "ckMixByTa");
    plain(t, "mbtRemUrl", "btRemUrl");
    plain(t, "mStrNoCo", "txtConDisp");
    toggleAndMenu(t, "mckPlayStopI", "ckPlayStopI", "mnuPlayStop");
    plain(t, "mckAutoRepI", "ckAutoRepI");
    plain(t, "mckTouchI", "ckTouchI");
    // The Options tab's tools read apart from the panel's toggles of the same caption.
    if (const std::string options = text("mTabCt3"); !options.empty())
        for (const char* tool : {"mckAutoRepI", "mckTouchI"})
            if (const std::string caption = text(tool); !caption.empty())
                t.accessibleName(tool + 1, options + ": " + caption);
    // The loop above may have given mnuNoStop the mmnuNoStop text; a text under mckNoStopI
    // replaces it.
    toggleAndMenu(t, "mckNoStopI", "ckNoStopI", "mnuNoStop");
    plain(t, "mckLoopI", "ckLoopI");
    plain(t, "mckFXI", "ckFXI");
    plain(t, "mckColorI", "ckColorI");
    plain(t, "mbtSettings", "btSettings");
    // Tab n takes key mTabCt plus n, so mTabCt3 labels ckTab 3.
    for (int n = 0; n < 4; ++n)
        plain(t, "mTabCt" + std::to_string(n), "ckTab", n);
    plain(t, "mbtUp", "btUp");
    plain(t, "mbtSearchJingle", "btSearch");
    plain(t, "mbtDn", "btDn");
    toggleAndMenu(t, "mckAutoRep", "ckAutoRep", "mnuAutoRep");
    toggleAndMenu(t, "mckTouch", "ckTouch", "mnuTouch");

    // Auto mix: in mode 0 the "mckAutoMixA" text wins over "mckAutoMix" whenever it has one.
    {
        // In mode 2 the caption comes from mckAutoMixB, and a mode outside 0 to 2 leaves it alone.
        const int mode = s.AutoMix;
        const std::string off = text("mckAutoMix");
        if (!off.empty() && mode == 0)
            t.caption("ckAutoMix", off);
        const std::string a = text("mckAutoMixA");
        if (!a.empty() && mode == 1)
            t.caption("ckAutoMix", a);
        if (!a.empty()) {
            t.caption("ckTmAnnAM", a);
            t.caption("b_tmAnJinAM", a);
            if (mode == 0)
                t.caption("ckAutoMix", a);
        }
        const std::string b = text("mckAutoMixB");
        if (!b.empty() && mode == 2)
            t.caption("ckAutoMix", b);
        // The two Auto mix toggles of the time-announce tab are told apart by the row they stand in.
        const std::string announce = text("mckTmAnn"), after = text(kProbeKey);
        if (!a.empty() && !announce.empty())
            t.accessibleName("ckTmAnnAM", announce + ": " + a);
        if (!a.empty() && !after.empty())
            t.accessibleName("b_tmAnJinAM", after + ": " + a);
    }
    if (const std::string palettes = text("mTabCt0"); !palettes.empty())
        t.accessibleName("lstPal", palettes);

    plain(t, "mbtStop", "btStop");
    {
        const bool shutdown = s.ShutdownOnQuit != 0;
        // Unlike plain this writes every time, since ExitCaption turns an empty text into a
        // built-in one: with ShutdownOnQuit 1 and no mbtExitSD the button says Shut down.
        t.caption("btExit", ExitCaption(shutdown, text(shutdown ? "mbtExitSD" : "mbtExit")));
    }
    plain(t, "mbtMicPush", "btMicPush");
    plain(t, "mbtMicTO", "btMicTO");

    LanguageValues& v = t.table();
    listValue(v.mDayNames, kBuiltinDayNames, "mDayNames");
    listValue(v.mMonthNames, kBuiltinMonthNames, "mMonthNames");
    listValue(v.mMonthNamesShort, kBuiltinMonthNamesShort, "mMonthNamesShort");
}

} // namespace sr::language

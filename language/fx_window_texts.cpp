/*
 * Fills the effects editor from the language section in force when it runs, skipping every text
 * that is empty. Single captions go through plain to the window's own controls. The tab captions
 * need the form itself, and two check box texts are written to the main window as well.
 */
#include "language/fx_window_texts.h"

#include <tuple>

#include "language/lang_text.h"
#include "language/window_registry.h"
#include "platform/ui/form.h"
#include "platform/ui/ss_tab.h"

namespace sr::language {
namespace {

void plain(TextTargets& t, std::string_view key, std::string_view control, int index = -1) {
    // LangText gets no built-in text here, so a missing key and an empty value both come back
    // empty and the old caption stays.
    const std::string s = LangText(key);
    if (!s.empty())
        t.caption(control, s, index);
}

} // namespace

void FillFXWindowTexts(TextTargets& t) {
    if (const std::string title = LangText("fxForm"); !title.empty())
        t.windowTitle(title);
    // With no form the pointer is null: the tab captions are skipped and the remaining keys are
    // still read.
    if (auto* tabs = t.form() ? t.form()->get<ui::SSTab>(QStringLiteral("TabFX")) : nullptr) {
        const std::string tab0 = LangText("fxTab0"), tab1 = LangText("fxTab1");
        if (!tab0.empty())
            tabs->setTabCaption(0, QString::fromStdString(tab0));
        if (!tab1.empty())
            tabs->setTabCaption(1, QString::fromStdString(tab1));
    }
    plain(t, "fxlblStartPos", "optStartEnd", 0);
    plain(t, "fxlblStopPos", "optStartEnd", 1);
    plain(t, "fxbtCopyStartPos", "btCopyStartPos");
    plain(t, "fxlblSeqMod", "lblSeqMod");
    plain(t, "fxlblSeqModNotice", "lblSeqModNotice");
    plain(t, "fxlblLI", "lblLI");
    plain(t, "fxlblLO", "lblLO");
    plain(t, "fxckLinkLILO", "ckLinkLILO");
    plain(t, "fxlblFadeOut", "lblFadeOut");
    plain(t, "fxckLogFadeOut", "ckLogFadeOut");
    plain(t, "fxckLoopFadeOut", "ckLoopFadeOut");
    for (const char* column : {"Min", "Sec", "Cs"}) {
        // One text serves two controls: fxlblPosMin labels both lblPosMin and lblSeqMin.
        const std::string key = std::string("fxlblPos") + column;
        plain(t, key, "lblPos" + std::string(column));
        plain(t, key, "lblSeq" + std::string(column));
    }
    plain(t, "fxlblVolRange", "lblVolRange");
    plain(t, "fxlblVol", "lblVol");
    // The main window's external-source check boxes share these two texts.
    for (const auto& [key, own, live] : {std::tuple{"fxCkAutoDuck", "ckAutoDuck", "ckAutoDuckLive"},
                                         std::tuple{"fxCkNoAutomix", "ckNoAutomix", "ckNoAutomixLive"}}) {
        if (const std::string s = LangText(key); !s.empty()) {
            t.caption(own, s);
            // The main window is looked up only when there is a text to write, and t.of aims the
            // caption at it instead of at this window.
            t.of(LanguageWindow(t.table(), "frmMain")).caption(live, s);
        }
    }
    plain(t, "fxCkNoTrigDuck", "ckNoTrigDuck");
    plain(t, "fxbtOK", "btOK");
    plain(t, "fxbtOK", "btOKBis");
    plain(t, "fxbtReset", "btReset");
    plain(t, "fxbtReset", "btResetBis");
    plain(t, "fxlblTempo", "lblTempo");
    plain(t, "fxlblSamplerate", "lblSampleRate");
    plain(t, "fxlblPitch", "lblPitch");
    plain(t, "fxlblReverb", "lblReverb");
    plain(t, "fxlblFXpreset", "lblFXpreset");
    plain(t, "fxbtAddFXpreset", "btAddFXpreset");
    plain(t, "fxbtDelFXpreset", "btDelFXpreset");
}

} // namespace sr::language

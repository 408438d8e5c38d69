/*
 * Fills the audio-devices window from the language table, first the captions, then the spoken
 * names, then the auto-duck mode list. Three small helpers cover the ways a text spreads over
 * controls: one control, the same text on two array elements, or a comma list shared out between
 * two. Empty texts are skipped, so those controls keep what they show. The mode list comes last
 * because the function returns early when its combo box is missing.
 */
#include "language/mixer_window_texts.h"

#include "core/config/settings_values.h"
#include "language/lang_text.h"
#include "language/language_values.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"

namespace sr::language {
namespace {

// Names of the two ducking modes when the language file has none: by level, by time.
constexpr const char* kBuiltinModes = "Ducking by level,Ducking by time";

void plain(TextTargets& t, std::string_view key, std::string_view control) {
    if (const std::string s = LangText(key); !s.empty())
        t.caption(control, s);
}

// Elements 0 and 1 of the control array get the same text, unlike pair, which gives them one item
// each.
void both(TextTargets& t, std::string_view key, std::string_view control) {
    if (const std::string s = LangText(key); !s.empty())
        for (int i = 0; i < 2; ++i)
            t.caption(control, s, i);
}

// A text "Main,Second" puts "Main" on element 0 and "Second" on element 1. With a single item
// element 1 keeps its caption, and items after the second are ignored.
void pair(TextTargets& t, std::string_view key, std::string_view control) {
    const std::string s = LangText(key);
    if (s.empty())
        return;
    const std::vector<std::string> items = SplitList(s);
    for (std::size_t i = 0; i < 2 && i < items.size(); ++i)
        t.caption(control, items[i], int(i));
}

} // namespace

void FillMixerWindowTexts(TextTargets& t) {
    plain(t, "mixFrmOutputs", "frmOutputs");
    plain(t, "mixckDeviceSingle", "ckDeviceSingle");
    pair(t, "mixLblDevice", "lblDevice");
    plain(t, "mixlblAudioDev", "lblAudioDev");
    both(t, "mixLblVol", "lblVol");
    plain(t, "mixFrmInput", "frmInput");
    plain(t, "mixCkInputEnable", "ckInputEnable");
    plain(t, "mixLblDeviceIn", "lblDeviceIn");
    pair(t, "mixLblVolIn", "lblVolIn");
    plain(t, "mixLblSavDevBy", "lblSavDevBy");
    pair(t, "mixOptDevBy", "optDevBy");
    // The rate is joined in at fill time: a text "Mixer" and a MixerFreq of 44100 give "Mixer
    // (44100 Hz)".
    if (const std::string s = LangText("mixfrmMixerFreq"); !s.empty())
        t.caption("frmMixerFreq", s + " (" + std::to_string(t.settingValues().MixerFreq) + " Hz)");
    plain(t, "mixLblValChg", "lblFreqChg");
    plain(t, "mixFrmAutoDuck", "frmAutoDuck");
    plain(t, "mixlblOtherSources", "lblOtherSources");
    plain(t, "mixCkVolInLink", "ckVolInLink");
    plain(t, "mixLblTalkOver", "lblTalkOver");
    plain(t, "mixLblTOThreshold", "lblThreshold");
    plain(t, "mixLblTORelease", "lblRelease");
    plain(t, "mixLblAutoDuckMode", "lblAutoDuckMode");
    plain(t, "mixLblFadeOutSpeed", "lblFadeOutSpeed");
    plain(t, "mixLblFadeInSpeed", "lblFadeInSpeed");
    both(t, "mixLblDuration", "lblDuration");
    plain(t, "mixLblAttn", "lblAttn");

    // Names of controls whose own caption does not say what they set.
    const std::vector<std::string> devices = SplitList(LangText("mixLblDevice"));
    // Reuses the items that pair put on lblDevice, so a slider is spoken with its device: items
    // "Main,Second" and the volume text "Volume" name slider 1 "Second: Volume". Without a device
    // text the loop does not run.
    if (const std::string volume = LangText("mixLblVol"); !volume.empty())
        for (std::size_t i = 0; i < 2 && i < devices.size(); ++i)
            t.accessibleName("SlideVolDevice", devices[i] + ": " + volume, int(i));
    if (const std::string s = LangText("mixfrmMixerFreq"); !s.empty())
        t.accessibleName("cmbFreq", s);
    if (const std::string s = LangText("mixlblAudioDev"); !s.empty())
        t.accessibleName("ucScrollbarV", s);

    // The mode list is refilled on every run; selecting the stored mode runs the list's own handler.
    auto* modes = t.form() ? t.form()->get<ui::ComboBox>(QStringLiteral("cmbAutoDuckMode")) : nullptr;
    // Code added below this return would be skipped on a form without the combo box.
    if (!modes)
        return;
    std::string list = LangText("mixCmbAutoDuckMode");
    if (list.empty())
        list = kBuiltinModes;
    // Without clearing first, a second run would append the modes again and the stored position
    // would point at old entries.
    modes->Clear();
    for (const std::string& item : SplitList(list))
        modes->AddItem(QString::fromStdString(item));
    const int mode = t.settingValues().AutoDuckMode;
    // A position past the end is not selected: with the two built-in modes, 1 picks "Ducking by
    // time" and 2 picks nothing.
    if (mode < modes->ListCount())
        modes->setListIndex(mode);
}

} // namespace sr::language

/*
 * Maps window names to the functions that fill their texts and runs one or all of them. LnStrings
 * first probes the language, which sets the section the blocks read from, then gives each chosen
 * block its own TextTargets built on that window. BlockOf looks in the same table without running
 * anything.
 */
#include "language/ln_strings.h"

#include <utility>

#include "core/error_trap.h"
#include "language/edit_window_texts.h"
#include "language/fx_window_texts.h"
#include "language/lang_text.h"
#include "language/main_window_texts.h"
#include "language/midi_dialog_texts.h"
#include "language/mixer_window_texts.h"
#include "language/settings_dialog_texts.h"
#include "language/support_texts.h"
#include "language/text_targets.h"
#include "language/window_registry.h"

namespace sr::language {
namespace {

// The update window fills its own texts.
void updateNewsTexts(TextTargets& t) {
    RunLanguageFill(t.table(), "frmUpdateNews");
}

constexpr std::pair<std::string_view, LanguageBlock> kBlocks[] = {
    {"frmColPick", FillColourPickerTexts},    {"frmFX", FillFXWindowTexts},
    {"frmMain", FillMainWindowTexts},         {"frmMIDI", FillMidiDialogTexts},
    {"frmMixer", FillMixerWindowTexts},       {"frmRenameFile", FillRenameWindowTexts},
    {"frmSearchJing", FillSearchWindowTexts}, {"frmSelFile", FillSelectFileTexts},
    {"frmSett", FillSettingsDialogTexts},     {"frmShortcuts", FillShortcutTexts},
    {"frmUpdateNews", updateNewsTexts},
};

// Compares only the number of entries; a name that differs from kLanguageWindows still compiles.
static_assert(std::size(kBlocks) == kLanguageWindows.size());

} // namespace

LanguageBlock BlockOf(std::string_view windowName) {
    for (const auto& [name, block] : kBlocks)
        if (name == windowName)
            return block;
    return nullptr;
}

void LnStrings(LanguageValues& table, config::Settings& settings, const std::string& windowName) {
    Trap(kLnStringsSite, [&] {
        // Has to come before the blocks, and can change settings.Language to English.
        ProbeLanguage(settings);
        for (const auto& [name, block] : kBlocks) {
            // With frmFX only the second entry passes; an unknown name passes none.
            if (!windowName.empty() && windowName != name)
                continue;
            TextTargets targets(table, LanguageWindow(table, name), settings);
            block(targets);
        }
    });
}

} // namespace sr::language

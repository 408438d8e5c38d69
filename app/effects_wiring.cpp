/*
 * Registers the effects editor with the language table and fills it when start-up loads its form.
 */
#include "app/effects_wiring.h"

#include "app/program_state.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "effects/frm_fx.h"
#include "language/window_registry.h"
#include "mainwindow/grid_state.h"

namespace sr::app {

void BindEffectsEditor(language::LanguageValues& languages) {
    // FX() is called when the table asks for the window, not at registration.
    language::RegisterLanguageWindow(languages, "frmFX", []() -> ui::Form* { return &effects::FX(); });
}

void FillEffectsEditorOnLoad(Assembly& player, const std::string& formName) {
    if (formName == "frmFX")
        effects::FX().FillOnStart(ProgramEffects(player), ProgramSettings(player));
}

} // namespace sr::app

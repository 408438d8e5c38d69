#include "app/language_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include "core/config/run_state.h"
#include "editing/colour_picker.h"
#include "editing/relocate.h"
#include "editing/rename.h"
#include "editing/search_window.h"
#include "language/language_values.h"
#include "language/main_window_texts.h"
#include "language/message_box_texts.h"
#include "language/window_registry.h"
#include "mainwindow/main_values.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/form.h"

namespace sr::app {
namespace {

// The main window's block reads start-up's state and the theme's background.
class ProgramMainTextState final : public language::MainTextState {
public:
    ProgramMainTextState(const mainwindow::ThemeState& theme, const mainwindow::MainValues& values,
                         const config::RunState& run)
        : m_theme(theme), m_values(values), m_run(run) {}
    bool mainNotReady() override { return m_run.MainNotReady != 0; }
    bool timeAnnouncerFound() override { return m_values.TimeAnnouncerFound != 0; }
    ui::OleColor themeBackColor() override { return m_theme.ThemeBackColor; }

private:
    const mainwindow::ThemeState& m_theme;
    const mainwindow::MainValues& m_values;
    const config::RunState& m_run;
};

} // namespace

void BindLanguageWindows(Assembly& parts) {
    language::LanguageValues& languages = ProgramLanguage(parts);
    languages.mainText = &parts.make<ProgramMainTextState>(ProgramTheme(parts), ProgramMainValues(parts),
                                                           ProgramRunState(parts));
    language::InstallMessageBoxTexts();

    // The colour picker is unloaded when it closes and fills its texts at every load, so only a loaded
    // picker is refilled; loading one for a language change would make it count as open.
    language::RegisterLanguageWindow(languages, "frmColPick", []() -> ui::Form* {
        const auto& picker = ui::formInstance<editing::frmColPick>();
        return picker && !picker->isUnloading() ? picker.data() : nullptr;
    });
    language::RegisterLanguageWindow(languages, "frmRenameFile",
                                     []() -> ui::Form* { return &ui::form<editing::frmRenameFile>(); });
    language::RegisterLanguageWindow(languages, "frmSearchJing",
                                     []() -> ui::Form* { return &editing::SearchWindow(); });
    language::RegisterLanguageWindow(languages, "frmSelFile",
                                     []() -> ui::Form* { return &ui::form<editing::frmSelFile>(); });
    // Not a window of the table's own: the settings dialog's block gives it its Close caption.
    language::RegisterLanguageWindow(
        languages, "frmMinViewElmts",
        [&settings = ProgramSettings(parts), &values = ProgramMainValues(parts)]() -> ui::Form* {
            return &mainwindow::MinViewElmts(settings, values);
        });
}

} // namespace sr::app

#include "app/main_window_wiring.h"

#include <memory>
#include <string>

#include "app/settings_fill_context.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "editing/jingle_menu.h"
#include "editing/search_window.h"
#include "editing/toggles.h"
#include "editing/tools.h"
#include "mainwindow/delete_key.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/size_grips.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "mainwindow/window_modes.h"
#include "online/services/update_window.h"
#include "platform/ui/window_ops.h"
#include "settings/frm_sett.h"
#include "settings/frm_shortcuts.h"

namespace sr::app {
namespace {

class ProgramWindowActions final : public mainwindow::WindowActions {
public:
    void ShowShortcutList() override { settings::ShowShortcutList(); }
    void OpenSettings() override { settings::OpenSettings(); }
    void JingSearch() override { editing::JingSearch(); }
    void CloseSearchBox() override { editing::CloseSearchBox(); }
    void btMinimalView_Click() override { settings::Sett().btMinimalView_Click(); }
    void showHotJinglesPos(int index) override { settings::showHotJinglesPos(index); }
    void FormDraw(const std::string& drawType) override { startup::startupHooks().FormDraw(drawType); }
    void ChangeWindowMode() override { mainwindow::ChangeWindowMode(); }
    void setFullScreenBox(int value) override { settings::setFullScreenBox(value); }
    void DeleteObj() override { mainwindow::DeleteObj(); }
    void ShowConsole() override { startup::ShowConsole(&mainwindow::MainForm()); }
    void ckAutoRepTog() override { editing::ckAutoRepTog(); }
    void ckTouchTog() override { editing::ckTouchTog(); }
    void ckAutoMixTog() override { editing::ckAutoMixTog(); }
    void ckFXITog() override { editing::ckFXITog(); }
    void ckLoopITog() override { editing::ckLoopITog(); }
    void CopyAllJings() override { editing::CopyAllJings(); }
    void ErrClick() override { mainwindow::ErrClick(); }
};

// The windows that follow the theme and the form filling: each comes with its own window.
class ProgramThemedWindows final : public mainwindow::ThemedWindows {
public:
    ui::Form* searchWindow() override { return &editing::SearchWindow(); }
    ui::Form* shortcutList() override { return &settings::Shortcuts(); }
    QWidget* updateWindow() override { return &online::UpdateNews(); }
};

class ProgramSettingsDialog final : public mainwindow::SettingsDialogLink,
                                    public mainwindow::SettingsDialogLayout {
public:
    // By name on a fresh view each time: the dialog may have been unloaded and loaded again.
    mainwindow::SettingsDialogControls* controls() override {
        m_view = std::make_unique<mainwindow::FormSettingsControls>(settings::Sett());
        return m_view.get();
    }
    mainwindow::SettingsFillContext context() override { return SettingsFillContextNow(); }

    void showMeterPosition(const std::string& glyph) override {
        settings::ShowMeterPosition(settings::Sett(), glyph);
    }
    void enablePeakOption(bool enabled) override {
        settings::EnableMeterPeakOption(settings::Sett(), enabled);
    }
    void hideMeterOptions() override { settings::HideMeterOptions(settings::Sett()); }
    void endGridWait() override {
        if (settings::SettLoaded())
            settings::Sett().EndGridWait();
    }

private:
    std::unique_ptr<mainwindow::FormSettingsControls> m_view;
};

class ProgramFrameLoops final : public mainwindow::FrameLoops {
public:
    bool startMove(QWidget* window) override { return ui::startWindowMove(window); }
    bool startResize(QWidget* window, Qt::Edges edges) override {
        return ui::startWindowResize(window, edges);
    }
};

} // namespace

void BindMainWindowLinks() {
    static ProgramWindowActions actions;
    mainwindow::InstallWindowActions(&actions);
    static ProgramThemedWindows themed;
    mainwindow::InstallThemedWindows(&themed);
    static ProgramSettingsDialog dialog;
    mainwindow::InstallSettingsDialogLink(&dialog);
    mainwindow::InstallSettingsDialogLayout(&dialog);
    static ProgramFrameLoops frame;
    mainwindow::InstallFrameLoops(&frame);
}

} // namespace sr::app

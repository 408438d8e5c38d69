#pragma once
// The settings dialog on the real window over a program folder of its own: the main window's hooks
// recorded, the preset lists filled through the main window's form filling, errors recorded.
#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "core/error_report_host.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/settings_fill.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/core/recording_host.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/settings/test_settings_links.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/installing.h"

namespace sr::settings {

// The main window's form filling reaches the dialog's typed controls, a fresh view each time; the fill
// reads the languages of language.ini and no other texts, files or versions, finds no file readable and
// leaves the priority.
struct FillingDialogLink : sr::testing::HeldIn<mainwindow::SettingsDialogLink, mainwindow::MainValues,
                                               &mainwindow::MainValues::dialog> {
    using HeldIn::HeldIn;
    mainwindow::SettingsDialogControls* controls() override {
        view = std::make_unique<mainwindow::FormSettingsControls>(Sett(), Sett());
        return view.get();
    }
    mainwindow::SettingsFillContext context() override {
        mainwindow::SettingsFillContext c;
        LanguageIni().LoadSectionNames();
        for (std::int32_t i = 1; i <= LanguageIni().SectionCount(); ++i)
            c.languages.push_back(LanguageIni().SectionName(i));
        return c;
    }
    std::optional<double> fileSize(const std::string&) override { return std::nullopt; }
    void setProcessPriority(std::int32_t) override {}
    std::unique_ptr<mainwindow::FormSettingsControls> view;
};
// The start-up's fill of the dialog, as the main window's form filling runs it.
inline void FillAtStart(FillingDialogLink& link) {
    mainwindow::FillSettingsDialog(*link.controls(), sr::testing::TestSettings(), link.context(), link, 0);
}

class SettingsFrameTest : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dialog.takeInstalled();
        dialog.startup = &startupCalls;
        dialog.timers = &timers;
        dialog.display = &display;
        dialog.mainValues = &values;
        dialog.SettingsOpen = 0;
        Sett(dialog); // the dialog of every test is handed this test's state
        values.VUMax = 300;
        startupCalls.formDraw = [this](const std::string& kind) { draws.push_back(kind); };
        startupCalls.window = []() -> QWidget* { return &mainwindow::MainForm(); };
        ErrorCountMax = 1000;
        ErrorReportTopic.clear();
        SetErrorReportHost(&host);
    }
    void TearDown() override {
        SetErrorReportHost(nullptr);
        dialog.SettingsOpen = 0;
        if (SettLoaded())
            Sett().Hide();
    }
    // Presses a key on a control as the keyboard does (the dialog previews it first).
    static void press(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
        QApplication::sendEvent(w, &up);
    }
    FillingDialogLink dialogLink{values};
    void FillSettingsDialog() { FillAtStart(dialogLink); }
    std::vector<std::string> draws;
    // The dialog's own state, which holds the links below.
    HandedDialogState dialog;
    TestSettingsLinks links{dialog};
    testing::RecordingHost host;
};

} // namespace sr::settings

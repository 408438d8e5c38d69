#include "app/startup_wiring.h"

#include "core/config/load_hooks.h"
#include "core/config/settings_values.h"
#include "core/core_hooks.h"
#include "core/startup/program_values.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "midi/midi_feedback.h"
#include "platform/audio/bass_api.h"
#include "settings/dialog_fill.h"

namespace sr::app {
namespace {

// Core's services read the loaded settings and start-up's values.
class ProgramCoreHooks final : public CoreHooks {
public:
    bool errorLogOn() override { return config::settings().ErrorLog.toNumber() != 0; }
    bool alwaysOnTop() override { return config::settings().AlwaysOnTop == 1; }
    bool autoSave() override { return config::settings().AutoSave == 1; }
    bool minimalView() override { return config::settings().MinimalView == 1; }
    std::string language() override { return config::settings().Language; }
    std::string durationPrefix() override { return config::settings().DurationPrefix; }
    std::string durationSuffix() override { return config::settings().DurationSuffix; }
    std::string versionSuffix() override { return startup::kVersionSuffix; }
    std::string siteUrl() override { return startup::programValues().SiteUrl; }
    int lastAudioErrorCode() override { return BASS_ErrorGetCode(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

// The settings load's caption-font check and tool-colour shading are the main window's rules.
class ProgramLoadHooks final : public config::LoadHooks {
public:
    bool fontExists(const std::string& fontName) override { return mainwindow::FontExists(fontName); }
    int32_t shadeColor(int32_t colour, int16_t offset) override {
        return mainwindow::ShadeColor(colour, offset);
    }
    void loadMIDIOutFixeddatas() override { midi::LoadMIDIOutFixeddatas(); }
    void prepareSettingsWindow() override { settings::PrepareSettingsWindow(); }
    int threadLocale() override { return config::defaultThreadLocale(); }
    std::string today() override { return config::defaultToday(); }
};

} // namespace

void BindStartup() {
    static ProgramCoreHooks core;
    InstallCoreHooks(&core);
    static ProgramLoadHooks load;
    config::InstallLoadHooks(&load);
}

} // namespace sr::app

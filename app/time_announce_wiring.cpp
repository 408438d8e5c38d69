/*
 * Builds the time announcement's state together with the links it uses to reach the settings and
 * the settings dialog, then attaches it to the main window. Binding comes first: the attach step
 * looks up the state that binding made.
 */
#include "app/time_announce_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "live/time_announce.h"
#include "live/time_entry.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "settings/frm_sett.h"

namespace sr::app {
namespace {

class ProgramTimeAnnounceLinks final : public live::TimeAnnounceLinks {
public:
    ProgramTimeAnnounceLinks(config::Settings& settings, settings::DialogState& settingsDialog)
        : m_settings(settings), m_settingsDialog(settingsDialog) {}
    void openSettingsOnAnnounceFile() override { settings::OpenSettingsOnAnnounceFile(m_settingsDialog); }
    config::Settings& playerSettings() override { return m_settings; }

private:
    config::Settings& m_settings;
    settings::DialogState& m_settingsDialog;
};

} // namespace

// The links are built first, as an argument, and the state then refers to them, so both live in
// the same assembly.
live::TimeAnnounceState& BindTimeAnnounce(Assembly& parts) {
    return parts.makeOne<live::TimeAnnounceState>(
        parts.make<ProgramTimeAnnounceLinks>(ProgramSettings(parts), ProgramDialogState(parts)),
        ProgramLive(parts));
}

void AttachTimeAnnounceOnLoad(Assembly& parts, const std::string& formName) {
    // Called for every form start-up loads; other names pass through without effect.
    if (formName == "frmMain")
        live::AttachTimeAnnounce(parts.one<live::TimeAnnounceState>());
}

} // namespace sr::app

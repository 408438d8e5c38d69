/*
 * Serves the grid's display links from the settings dialog, the settings and the announcement
 * state. BindDisplay makes one ProgramDisplayLinks in the assembly and stores its address in the
 * grid state, where the display code finds it. The object keeps references, so the announcement
 * state and the settings must outlive it.
 */
#include "app/display_wiring.h"
#include "app/program_state.h"

#include "app/assembly.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "live/time_announce.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/window_actions.h"
#include "platform/ui/check_box.h"
#include "platform/ui/list_box.h"
#include "settings/frm_sett.h"

namespace sr::app {
namespace {

class ProgramDisplayLinks final : public mainwindow::DisplayLinks {
public:
    ProgramDisplayLinks(live::TimeAnnounceState& announce, config::Settings& settings)
        : m_announce(announce), m_settings(settings) {}
    void setDisPalNameBox(int value) override {
        // With no settings dialog loaded there is no box to mirror the value, and it is dropped.
        if (!settings::SettLoaded())
            return;
        if (auto* box = settings::Sett().get<ui::CheckBox>(QStringLiteral("ckDisPalName")))
            box->setValue(value);
    }
    // The date-format box's selection handler stores the format; without the box the format is stored
    // here, so that the next tick finds a known one.
    void selectDateFormat(const std::string& format) override {
        const QString f = QString::fromStdString(format);
        if (settings::SettLoaded())
            if (auto* box = settings::Sett().get<ui::ComboBox>(QStringLiteral("cmbDate"))) {
                const int i = box->findText(f);
                if (i >= 0) {
                    box->setListIndex(i);
                    // Selecting the row should have stored the format through the box's handler.
                    // The comparison confirms it; if it did not, or the list lacks the format
                    // (index below 0), the line at the end stores it.
                    if (m_settings.DateFormat == format)
                        return;
                }
            }
        m_settings.DateFormat = format;
    }
    void checkAnnouncementTime() override { live::CheckAnnouncementTime(m_announce); }

private:
    live::TimeAnnounceState& m_announce;
    config::Settings& m_settings;
};

} // namespace

void BindDisplay(Assembly& parts, live::TimeAnnounceState& announce) {
    ProgramGrid(parts).displayLinks = &parts.make<ProgramDisplayLinks>(announce, ProgramSettings(parts));
}

} // namespace sr::app

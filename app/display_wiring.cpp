#include "app/display_wiring.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "core/unbound.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/window_actions.h"
#include "platform/ui/check_box.h"
#include "platform/ui/list_box.h"
#include "settings/frm_sett.h"

namespace sr::app {

void BindDisplay() {
    startup::startupHooks().startClock = [] { mainwindow::StartClock(); };
    Links().ClearIdleClock = [] { mainwindow::ClearIdleClock(); };
    Links().ChangeVUchan = [] { mainwindow::ChangeVUchan(); };
    mainwindow::windowActions().ErrClick = [] { mainwindow::ErrClick(); };
    mainwindow::gridLinks().hideMinimalViewEditor = [] { mainwindow::HideMinViewEditor(); };

    mainwindow::DisplayLinks& d = mainwindow::displayLinks();
    d.setDisPalNameBox = [](int value) {
        if (!settings::SettLoaded())
            return;
        if (auto* box = settings::Sett().get<ui::CheckBox>(QStringLiteral("ckDisPalName")))
            box->setValue(value);
    };
    // The date-format box's selection handler stores the format; without the box the format is stored
    // here, so that the next tick finds a known one.
    d.selectDateFormat = [](const std::string& format) {
        const QString f = QString::fromStdString(format);
        if (settings::SettLoaded())
            if (auto* box = settings::Sett().get<ui::ComboBox>(QStringLiteral("cmbDate"))) {
                const int i = box->findText(f);
                if (i >= 0) {
                    box->setListIndex(i);
                    if (config::settings().DateFormat == format)
                        return;
                }
            }
        config::settings().DateFormat = format;
    };
}

std::vector<std::pair<std::string, bool>> DisplayLinkRows() {
    const mainwindow::DisplayLinks& d = mainwindow::displayLinks();
    return {{"DisplayLinks.setDisPalNameBox", IsUnbound(d.setDisPalNameBox)},
            {"DisplayLinks.selectDateFormat", IsUnbound(d.selectDateFormat)},
            {"DisplayLinks.checkAnnouncementTime", IsUnbound(d.checkAnnouncementTime)}};
}

} // namespace sr::app

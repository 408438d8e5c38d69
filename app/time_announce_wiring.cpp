#include "app/time_announce_wiring.h"

#include "app/assembly.h"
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
    void openSettingsOnAnnounceFile() override { settings::OpenSettingsOnAnnounceFile(); }
};

} // namespace

void BindTimeAnnounce(Assembly& parts) {
    live::InstallTimeAnnounceLinks(&parts.make<ProgramTimeAnnounceLinks>());
}

void AttachTimeAnnounceOnLoad(const std::string& formName) {
    if (formName == "frmMain")
        live::AttachTimeAnnounce();
}

} // namespace sr::app

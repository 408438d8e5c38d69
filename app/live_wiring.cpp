/*
 * Creates the live sources' state and, once start-up fills the main window, sets the live controls
 * from the settings and attaches the source. BindLiveSources has to come first, because the fill
 * looks up the state it made.
 */
#include "app/live_wiring.h"

#include "app/assembly.h"
#include "app/mixer_wiring.h"
#include "app/program_state.h"

#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "live/live_source.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/slider.h"

namespace sr::app {
namespace {

// The tab's controls from the settings, as the window is filled.
void fillLiveControls(const config::Settings& s, const mainwindow::GridState& grid) {
    using mainwindow::GridControls;
    // The conversion to int drops any fraction of the stored volume and factor.
    const int volume = int(s.VolLive.toNumber());
    const int coef = int(s.CoefVolLive.toNumber());
    if (auto* slider = GridControls(grid).SlideVolLive)
        slider->setValue(volume);
    if (auto* b = GridControls(grid).btCoefVolLive)
        b->setCaption(QString("x%1").arg(coef));
    // Shows the product of factor and slider: a volume of 80 with a factor of 2 reads "x2" on the
    // button and "160 %" here.
    if (auto* l = GridControls(grid).lblVolLive)
        l->setCaption(QString("%1 %").arg(coef * volume));
    // A stored 1 ticks the box; any other value shows it unticked.
    if (auto* box = GridControls(grid).ckAutoDuckLive)
        box->setValue(s.LiveAutoDuck == 1 ? 1 : 0);
    if (auto* box = GridControls(grid).ckNoAutomixLive)
        box->setValue(s.NoAutomixLive == 1 ? 1 : 0);
}

} // namespace

live::LiveSourceState& BindLiveSources(Assembly& parts) {
    return parts.makeOne<live::LiveSourceState>(ProgramLive(parts), MakeMixerLinks(parts));
}

void FillLiveSourcesOnLoad(Assembly& parts, const std::string& formName) {
    if (formName != "frmMain")
        return;
    config::Settings& settings = ProgramSettings(parts);
    // The controls take their values first, so the source is attached to a tab that already shows
    // the settings.
    fillLiveControls(settings, ProgramGrid(parts));
    live::AttachLiveSource(parts.one<live::LiveSourceState>(), settings);
}

} // namespace sr::app

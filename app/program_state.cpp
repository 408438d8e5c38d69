#include "app/program_state.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "editing/clip.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "live/time_announce.h"
#include "midi/midi_log.h"
#include "palette/palette_links.h"

namespace sr::app {
namespace {

struct ProgramState {
    SlotTable slotTable;
    EngineShared engine;
    midi::MidiFaultLog midiFaults;
    editing::Clip clip;
    palette::PaletteFileState paletteFiles;
    live::TimeAnnounceState timeAnnounce;
    live::MicState mic;
    live::LiveSourceState liveSource;
};

} // namespace

void InstallProgramState() {
    // Never destroyed: static objects torn down at exit may still reach the state.
    static auto* state = new ProgramState;
    InstallSlotTable(&state->slotTable);
    InstallEngineShared(&state->engine);
    midi::InstallMidiFaultLog(&state->midiFaults);
    editing::InstallClip(&state->clip);
    palette::InstallPaletteFileState(&state->paletteFiles);
    live::InstallTimeAnnounceState(&state->timeAnnounce);
    live::InstallMicState(&state->mic);
    live::InstallLiveSourceState(&state->liveSource);
}

std::vector<std::pair<std::string, bool>> ProgramStateInstalled() {
    return {
        {"SlotTable", InstalledSlotTable() != nullptr},
        {"EngineShared", InstalledEngineShared() != nullptr},
        {"MidiFaultLog", midi::InstalledMidiFaultLog() != nullptr},
        {"Clip", editing::InstalledClip() != nullptr},
        {"PaletteFileState", palette::InstalledPaletteFileState() != nullptr},
        {"TimeAnnounceState", live::InstalledTimeAnnounceState() != nullptr},
        {"MicState", live::InstalledMicState() != nullptr},
        {"LiveSourceState", live::InstalledLiveSourceState() != nullptr},
    };
}

} // namespace sr::app

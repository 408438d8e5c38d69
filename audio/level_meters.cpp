/*
 * Measures what is playing, drives the two meters and ducks background jingles by level. A TimerVU
 * tick calls GetLevels, passes the peaks to the meters and compares the trigger level with the
 * threshold to start volume slides. TimerVUFD lowers the held peaks between those ticks. The two
 * timers and GetLevels share the MeterState in the engine's state, which also records when a tick
 * found nothing left to do.
 */
#include "audio/level_meters.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/vb_convert.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {

namespace {

// One reading of `channel` over the last 0.04 s with its volume applied, in meter units. A reading the
// layer refuses counts as silence.
bool readLevel(const EngineShared& engine, HSTREAM channel, std::int32_t& left, std::int32_t& right) {
    const auto& s = Handed(engine.settings);
    float levels[2] = {0, 0};
    const DWORD flags = DWORD(s.LevelFlags) | BASS_LEVEL_STEREO | BASS_LEVEL_VOLPAN;
    // With DeviceSingleActive at 0 the level is asked through the mixer add-on, which reads what
    // it has buffered for a source; reading a decoding source directly would take data out of it.
    const BOOL ok = s.DeviceSingleActive == 0 ? BASS_Mixer_ChannelGetLevelEx(channel, levels, 0.04f, flags)
                                              : BASS_ChannelGetLevelEx(channel, levels, 0.04f, flags);
    if (!ok)
        levels[0] = levels[1] = 0;
    // A level of 1.0 is the meter's full scale, so 0.5 on a meter with MaxLevel 100 reads 50.
    // Floating-point levels can pass 1.0, so the result may exceed MaxLevel.
    left = CLng(double(levels[0]) * Installed(engine.views.vuL).MaxLevel());
    right = CLng(double(levels[1]) * Installed(engine.views.vuR).MaxLevel());
    return ok != 0;
}

} // namespace

// Combines the streams by taking the highest reading, not the sum: jingles at 40 and 70 show 70.
Levels GetLevels(EngineShared& engine) {
    Levels out;
    Trap("frmMain.GetLevels", [&] {
        auto& links = engine.state;
        auto& meters = engine.state.meters;
        const auto& table = engine.slotTable.jingles;
        // The meter timer runs many times a second: while no channel changed its play state since a
        // reading found every slot stopped, they still are, and the slots are not asked again.
        const unsigned long long changes = sr::audioplat::playStateChanges();
        const int last = LastSlotInUse(Handed(engine.settings));
        // A count of 0 is excluded because seenChanges uses 0 for "no such reading". Comparing the
        // last slot as well forces a new scan when the number of columns changes.
        const bool allStopped = meters.seenLast == last && meters.seenChanges == changes && changes != 0;
        bool anyActive = false;
        for (int k = allStopped ? last + 1 : 0; k <= last; ++k) {
            const JingleSlot& j = table[std::size_t(k)];
            if (BASS_ChannelIsActive(j.play()) == BASS_ACTIVE_STOPPED)
                continue;
            anyActive = true;
            std::int32_t m = 0, t = 0;
            readLevel(engine, j.play(), m, t);
            out.left = std::max(out.left, m);
            out.right = std::max(out.right, t);
            // Only foreground jingles count towards ducking: a background bed never ducks itself.
            if ((j.AutoDuck == 0 || j.AutoDuck == 2) && j.NoTrigDuck == 0)
                out.trigger = std::max({out.trigger, m, t});
        }
        if (!allStopped) {
            // Stores the count taken before the scan, so a state change during the scan makes the
            // next tick look again. Any active slot stores 0, which keeps the scan running on
            // every tick.
            meters.seenChanges = anyActive ? 0 : changes;
            meters.seenLast = last;
        }
        out.sounding = anyActive;
        // The external source moves the meters but is left out of the trigger, so it never ducks
        // the jingles.
        if (links.LiveStream != 0) {
            out.sounding = out.sounding || BASS_ChannelIsActive(links.LiveStream) != BASS_ACTIVE_STOPPED;
            std::int32_t m = 0, t = 0;
            if (readLevel(engine, links.LiveStream, m, t)) {
                out.left = std::max(out.left, m);
                out.right = std::max(out.right, t);
            }
        }
        for (HSTREAM announcement : {links.TAStream, links.TAJingleStream.load()}) {
            std::int32_t m = 0, t = 0;
            if (announcement == 0)
                continue;
            out.sounding = out.sounding || BASS_ChannelIsActive(announcement) != BASS_ACTIVE_STOPPED;
            if (!readLevel(engine, announcement, m, t))
                continue;
            out.left = std::max(out.left, m);
            out.right = std::max(out.right, t);
            // Unlike the external source, the announcement and its jingle do count towards
            // ducking.
            out.trigger = std::max({out.trigger, m, t});
        }
        // Limited only after all streams are in. The trigger stays unlimited, so the threshold is
        // compared with the raw peak.
        out.left = std::min(out.left, std::int32_t(Installed(engine.views.vuL).MaxLevel()));
        out.right = std::min(out.right, std::int32_t(Installed(engine.views.vuR).MaxLevel()));
    });
    return out;
}

namespace {

// Each condition stands for work a later tick would still have: a residual to lower, a test
// display to end, or ducked volumes to restore. The shown values are tested with <= 0 because the
// falling step can take them below zero.
bool atRest(const EngineState& state, const Levels& lv) {
    const MeterState& meters = state.meters;
    return !lv.sounding && lv.left == 0 && lv.right == 0 && meters.VUShownL <= 0 && meters.VUShownR <= 0 &&
           !state.TimerVUFDEnabled && !state.TestVU && meters.AutoDuckTrigger == 0 &&
           meters.AutoDuckActive == 0;
}

} // namespace

void TimerVU_Timer(EngineShared& engine) {
    auto& meters = engine.state.meters;
    // Cleared before the work starts, so a tick that breaks off halfway is not taken for rest.
    meters.AtRest = false;
    Trap("frmMain.TimerVU_Timer", [&] {
        auto& links = engine.state;
        const auto& s = Handed(engine.settings);
        const Levels lv = GetLevels(engine);
        if (s.VUPos != "n") {
            // With persistence the shown value only rises here and TimerVUFD brings it down;
            // otherwise it follows the reading directly.
            if (s.VUpersist == 1) {
                meters.VUShownL = std::max(meters.VUShownL, lv.left);
                meters.VUShownR = std::max(meters.VUShownR, lv.right);
            } else {
                meters.VUShownL = lv.left;
                meters.VUShownR = lv.right;
            }
            auto& vuL = Installed(engine.views.vuL);
            auto& vuR = Installed(engine.views.vuR);
            // The test shows full scale without touching VUShownL and VUShownR, so the real values
            // return when it ends.
            if (links.TestVU) {
                vuL.SetLevel(vuL.MaxLevel());
                vuR.SetLevel(vuR.MaxLevel());
            } else {
                if (vuL.Level() != meters.VUShownL)
                    vuL.SetLevel(meters.VUShownL);
                if (vuR.Level() != meters.VUShownR)
                    vuR.SetLevel(meters.VUShownR);
            }
            if ((meters.VUShownL > 0 || meters.VUShownR > 0) && !links.TimerVUFDEnabled && s.VUpersist == 1)
                links.TimerVUFDEnabled = true;
        }
        // Other modes skip the level ducking but must still report rest before leaving.
        if (s.AutoDuckMode != 0) {
            meters.AtRest = atRest(links, lv);
            return;
        }
        // AutoDuckTrigger says whether the sound is loud now, AutoDuckActive whether the volumes
        // have been lowered. Slides start only where the two differ: with a threshold of 30,
        // readings of 10, 35, 40 and 20 duck at 35, do nothing at 40 and restore at 20.
        if (meters.AutoDuckTrigger == 0 && lv.trigger >= s.AutoDuckThreshold)
            meters.AutoDuckTrigger = 1;
        else if (meters.AutoDuckTrigger == 1 && lv.trigger < s.AutoDuckThreshold)
            meters.AutoDuckTrigger = 0;

        const double live = s.CoefVolLive.toNumber() * s.VolLive.toNumber();
        // A slot fading out to its stop (the announcement's auto mix among them) keeps its fade.
        auto& table = engine.slotTable.jingles;
        if (meters.AutoDuckActive == 1 && meters.AutoDuckTrigger == 0) {
            meters.AutoDuckActive = 0;
            // LiveAutoDuck is not asked here, so a source that was ducked still comes back if the
            // setting is turned off meanwhile.
            if (BASS_ChannelIsActive(links.LiveStream) == BASS_ACTIVE_PLAYING)
                BASS_ChannelSlideAttribute(links.LiveStream, BASS_ATTRIB_VOLDSP, float(live * 0.01),
                                           DWORD(std::max<int>(s.FadeInSpeed, 0)));
            for (int k = 0; k <= LastSlotInUse(s); ++k) {
                const JingleSlot& j = table[std::size_t(k)];
                if (j.AutoDuck == 1 && j.state() != kPlayStopping)
                    BASS_ChannelSlideAttribute(j.play(), BASS_ATTRIB_VOL, j.StartLevel,
                                               DWORD(std::max<int>(s.FadeInSpeed, 0)));
            }
        } else if (meters.AutoDuckActive == 0 && meters.AutoDuckTrigger == 1) {
            meters.AutoDuckActive = 1;
            // Two percentages are multiplied, hence 0.0001: a live level of 80 with AttnVol 25
            // slides to 0.2, and the restore above returns it to 0.8. A negative speed is raised
            // to 0, since as a DWORD it would become an enormous slide time.
            if (s.LiveAutoDuck == 1 && BASS_ChannelIsActive(links.LiveStream) == BASS_ACTIVE_PLAYING)
                BASS_ChannelSlideAttribute(links.LiveStream, BASS_ATTRIB_VOLDSP,
                                           float(live * s.AttnVol * 0.0001),
                                           DWORD(std::max<int>(s.FadeOutSpeed, 0)));
            for (int k = 0; k <= LastSlotInUse(s); ++k) {
                const JingleSlot& j = table[std::size_t(k)];
                if (j.AutoDuck == 1 && j.state() != kPlayStopping)
                    BASS_ChannelSlideAttribute(j.play(), BASS_ATTRIB_VOL, float(s.AttnVol * 0.01),
                                               DWORD(std::max<int>(s.FadeOutSpeed, 0)));
            }
        }
        // Evaluated last, so that it sees the trigger and duck state this tick has just set.
        meters.AtRest = atRest(links, lv);
    });
}

void TimerVUFD_Timer(EngineShared& engine) {
    Trap("frmMain.TimerVUFD_Timer", [&] {
        auto& links = engine.state;
        auto& meters = engine.state.meters;
        const auto& s = Handed(engine.settings);
        // Tests for exactly 0, though a fall may overshoot: with a step of 3, a shown 2 becomes
        // -1. While persistence is on and the meters are displayed, the next TimerVU tick raises
        // that to at least 0, and this test can then stop the timer.
        if (s.VUpersist == 1 && meters.VUShownL == 0 && meters.VUShownR == 0)
            links.TimerVUFDEnabled = false;
        const double step = links.VUMax * 0.01;
        meters.VUShownL = CLng(meters.VUShownL - step);
        meters.VUShownR = CLng(meters.VUShownR - step);
    });
}

void MeterLabel_Click(EngineShared& engine) {
    Trap("frmMain.lblVUSrc_Click", [&] {
        // Without a device in OutDevice[1] the click leaves the meter source as it is.
        if (engine.graph.OutDevice[1] <= 0)
            return;
        Installed(engine.links).ChangeVUchan();
    });
}

} // namespace sr::audio

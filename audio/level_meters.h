#pragma once
// The level meters and ducking by level. Every TimerVU tick reads the level of everything that plays,
// shows it on the two meters (with an optional falling residual) and, in level mode (AutoDuckMode 0),
// ducks the background jingles while a foreground jingle or the time announcement is loud.
//
// Thread contract: user-interface thread; the readings come from what the audio layer buffered.
#include <cstdint>

namespace sr::audio {

struct EngineShared;

struct Levels {
    std::int32_t left = 0, right = 0; // meter units, within each meter's MaxLevel
    std::int32_t trigger = 0;         // meter units, not limited
    bool sounding = false;            // a slot, the external source or an announcement stream is active
};

// Meter state shared with the display timer; the engine's shared values hold the program's one.
struct MeterState {
    std::int32_t VUShownL = 0, VUShownR = 0;
    std::uint8_t AutoDuckTrigger = 0;
    std::uint8_t AutoDuckActive = 0;
    // The last tick read silence and left nothing to show, fall or restore: further ticks would change
    // nothing until something starts to sound.
    bool AtRest = false;
    // GetLevels' memory of its last reading that found every slot stopped: the layer's count of
    // play-state changes then (0: none such reading) and the last slot in use.
    unsigned long long seenChanges = 0;
    int seenLast = -1;
};

Levels GetLevels(EngineShared& engine);
void TimerVU_Timer(EngineShared& engine);
void TimerVUFD_Timer(EngineShared& engine);
// Clicks on lblL, lblR and lblVUSrc: toggle the meter source when an auxiliary output is in use.
void MeterLabel_Click(EngineShared& engine);

} // namespace sr::audio

/*
 * Turns a slot's record into streams that are ready to play, and tells the button view how that
 * went. The file is opened as a decoding source, first as a sample stream and then as a tracker
 * module, and a tempo stream is laid over it as the play stream. Offsets and duration are then
 * worked out, the effect chain is attached, and the play stream is plugged into the mixer unless a
 * single device is active. The order matters: the calculations read both handles from the slot,
 * and the chain needs the base frequency and effect values settled before it.
 */
#include <array>
#include <cstdio>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/fx_values.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"
#include "audio/slot_load.h"
#include "audio/slot_stop.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/text_utils.h"
#include "core/time_text.h"
#include "core/vb_convert.h"
#include "core/vb_strings.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {
namespace {

void hideMarkers(SlotButtonView& view, int slot, bool withEffects) {
    view.SetMarkerVisible(slot, SlotMarker::PlayMode, false);
    view.SetMarkerVisible(slot, SlotMarker::Loop, false);
    view.SetMarkerVisible(slot, SlotMarker::Sequence, false);
    if (withEffects)
        view.SetMarkerVisible(slot, SlotMarker::Effects, false);
}

// Needs the slot's play stream, BaseFreq and FXV to be set already. The effect handles go into the
// slot arrays, where later updates can reach them, and the reverb tail is kept in the slot because
// clTouchStop weighs it against the fade.
void buildChain(EngineShared& engine, const config::Settings& s, std::int16_t slot, JingleSlot& j) {
    auto& arrays = engine.slotTable.arrays;
    const HSTREAM play = j.play();
    const FxValues fx = ParseFXV(j.FXV, j.BaseFreq);
    if (!fx.complete)
        ErrLog("Effect values \"" + j.FXV + "\" of " + j.Path + " are incomplete; neutral values used",
               "buildChain (audio/slot_streams.cpp)");
    // The parsed equaliser values run opposite to the gains: a value of 3 becomes a gain of -3.
    std::array<float, 7> gains{};
    for (std::size_t k = 0; k < gains.size(); ++k)
        gains[k] = float(-fx.eq[k]);
    SetDSP_EQ(engine, float(slot), play, 0, 2.5f, 0, EqBandCentres(s), gains);
    UpdateTempo(play, 0, fx.tempo);
    UpdateTempo(play, 1, fx.rate);
    UpdateTempo(play, 2, fx.pitch);
    j.ReverbTail = fx.reverbTail;
    arrays.ReverbFX[std::size_t(slot)] = BASS_ChannelSetFX(play, BASS_FX_DX8_REVERB, 10);
    UpdateReverb(engine.fxParameters, arrays.ReverbFX[std::size_t(slot)], fx.reverb);
    // The tail is held in milliseconds and BASS takes seconds, so 1500 becomes 1.5.
    BASS_ChannelSetAttribute(play, BASS_ATTRIB_TAIL, float(fx.reverbTail * 0.001));
    // A negative CueStart is held at 0, because as a QWORD it would be a position far past the
    // end.
    BASS_ChannelSetPosition(play, QWORD(std::max<std::int32_t>(CLng(j.CueStart), 0)), BASS_POS_BYTE);
    arrays.VolFX[std::size_t(slot)] = BASS_ChannelSetFX(play, BASS_FX_BFX_VOLUME, 20);
    UpdateVol(engine.fxParameters, arrays.VolFX[std::size_t(slot)], CInt(j.Volm));
}

} // namespace

void openStreams(EngineShared& engine, std::int16_t slot) {
    Trap("openStreams (audio/slot_streams.cpp)", [&] {
        if (slot < 0 || slot >= kSlotCount)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        auto& arrays = engine.slotTable.arrays;
        JingleSlot& j = engine.slotTable.jingles[std::size_t(slot)];
        // A successful load sets SlotType to 1, so another call does nothing until SlotType is 0
        // again.
        if (arrays.JButtonExists[std::size_t(slot)] == 0 || j.SlotType != 0)
            return;
        const auto& state = engine.state;
        EngineLinks& up = Installed(engine.links);
        auto& view = Installed(engine.views.buttons);
        const auto& s = Handed(engine.settings);

        if (j.Path.empty()) {
            const HSTREAM play = j.play(), source = j.source();
            // The slot lets go of both handles before they are freed, so that a lookup by play
            // stream does not find the slot by a dead handle.
            j.setPlay(0);
            j.setSource(0);
            BASS_StreamFree(play);
            BASS_StreamFree(source);
            view.SlotChanged(slot, SlotEvent::Cleared);
            view.SlotLoaded(slot, {});
            hideMarkers(view, slot, true);
            return;
        }

        // A relative path is kept absolute from here on (stored paths are made relative again on save).
        if (!IsAbsolutePath(j.Path))
            j.Path = GetFullPath(j.Path);
        if (j.ReloadPending != 0) {
            view.SlotChanged(slot, SlotEvent::OpenHeld);
            return;
        }

        // Kept before the open is tried, because a failed open uses it to tell a missing file from
        // one that is there but unusable.
        j.FileMissing = FileExists(GetFullPath(j.Path)) ? kFalse : kTrue;

        HSTREAM source = BASS_StreamCreateFile(FALSE, j.Path.c_str(), 0, 0, BASS_STREAM_DECODE);
        // BASS keeps just the last error of the thread, so the code is fetched before the length
        // query can overwrite it.
        int error = BASS_ErrorGetCode();
        if (source == 0 || BASS_ChannelGetLength(source, BASS_POS_BYTE) == 0) {
            if (source != 0)
                BASS_StreamFree(source); // a zero-length stream is not kept
            // Without BASS_MUSIC_PRESCAN a module has no length in bytes, and the zero-length test
            // below and the duration depend on one.
            source = BASS_MusicLoad(FALSE, j.Path.c_str(), 0, 0,
                                    BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN | BASS_MUSIC_RAMP, 0);
            error = BASS_ErrorGetCode();
            if (source != 0 && BASS_ChannelGetLength(source, BASS_POS_BYTE) == 0) {
                BASS_MusicFree(source);
                source = 0;
            }
        }

        if (source == 0) {
            j.LoadError = std::int16_t(error);
            LoadResult result = j.FileMissing != 0 ? LoadResult::Missing : LoadResult::Unopened;
            // A file that exists but could not be opened stays Unopened. One that opens with zero
            // length arrives here with the code of a successful load, 0, and so counts as
            // NotAudio.
            if (j.LoadError != BASS_ERROR_FILEOPEN && j.FileMissing == 0) {
                // The file is there: what is wrong is what it holds, not where it is.
                result = LoadResult::NotAudio;
                j.DecodeFailed = kTrue;
            }
            view.SlotLoaded(slot, {result, j.Path, j.LoadError, 0});
            up.MIDIOut(state.OutJingleUnAvail[std::size_t(slot)], state.MidiOutHandle);
            const HSTREAM play = j.play();
            j.setPlay(0);
            j.setSource(0);
            BASS_StreamFree(play);
            BASS_StreamFree(source);
            // Volume, loop and sequence stay in the record: a file that is offline at open must not lose
            // them at the next save. The markers below are hidden, and nothing plays.
            view.SetMarkerVisible(slot, SlotMarker::Loop, false);
            view.SetMarkerVisible(slot, SlotMarker::Sequence, false);
            view.SetMarkerVisible(slot, SlotMarker::Effects, false);
            view.SlotChanged(slot, SlotEvent::NotLoaded);
            return;
        }

        j.setSource(source);
        const std::string& led = state.OutJingleAvail[std::size_t(slot)];
        up.MIDIOut(led, state.MidiOutHandle);
        // The message is remembered as the last one sent for this slot.
        arrays.OutJingleLast[std::size_t(slot)] = led;
        j.SlotType = 1;
        j.FileMissing = kFalse;
        j.DecodeFailed = kFalse;
        j.LoadError = 0;
        BASS_CHANNELINFO info{};
        BASS_ChannelGetInfo(source, &info);
        arrays.JingleInfo[std::size_t(slot)] = {info.freq, info.chans, info.flags, info.ctype, info.origres};
        BASS_ChannelUpdate(source, 0);
        const QWORD length = BASS_ChannelGetLength(source, BASS_POS_BYTE);
        // A LoopOut of 0 means that none was set, and the loop then ends at the end of the file.
        if (j.LoopOut == 0)
            j.LoopOut = double(length);

        view.SetMarkerVisible(slot, SlotMarker::Loop, j.Loop != 0);
        view.SetMarkerVisible(slot, SlotMarker::Sequence, j.Seq != 0);
        view.SetMarkerVisible(slot, SlotMarker::Effects, false);

        j.BaseFreq = std::int32_t(arrays.JingleInfo[std::size_t(slot)].freq);
        if (j.FXV.empty())
            j.FXV = NeutralFXV(j.BaseFreq);

        // With a single active device the tempo stream plays by itself; otherwise it must be a
        // decoding stream, since the mixer pulls its data. BASS_FX_FREESOURCE ties the source to
        // it: freeing the play stream frees the source too.
        const DWORD tempoFlags =
            s.DeviceSingleActive == 1 ? BASS_FX_FREESOURCE : BASS_FX_FREESOURCE | BASS_STREAM_DECODE;
        const HSTREAM play = BASS_FX_TempoCreate(source, tempoFlags);
        BASS_ChannelSetAttribute(play, BASS_ATTRIB_BUFFER, 0);
        BASS_ChannelUpdate(play, 0);
        j.setPlay(play);

        // EndOffsetCalc reads the play stream and JDurationCalc the source and the new EndOffset,
        // hence their place after setPlay and their order.
        EndOffsetCalc(j);
        JDurationCalc(j);

        // Jingles longer than 120 seconds duck by default; one of exactly 120 does not. A stored
        // text overrides this, and a text that cannot be converted leaves the default standing.
        std::uint8_t autoDuck = j.Duration > 120 ? 1 : 0;
        if (!j.AutoDuckText.empty()) {
            try {
                autoDuck = CByte(j.AutoDuckText);
            } catch (...) {
                ErrLog("AutoDuck value \"" + j.AutoDuckText + "\" of " + j.Path + " is not a number",
                       "openStreams (audio/slot_streams.cpp)");
            }
        }
        j.AutoDuck = autoDuck;
        // Other values leave NoTrigDuck as it was; it is not cleared here.
        if (j.AutoDuck == 1)
            j.NoTrigDuck = 1;

        view.SlotLoaded(slot, {LoadResult::Loaded, j.Path, 0, j.Duration});

        // The marker also stands for a cue point or a fade-out, not just for changed effect
        // values.
        const bool neutral = j.FXV == NeutralFXV(j.BaseFreq) && j.CueStart == 0 && j.FadeOut.load() == 0;
        view.SetMarkerVisible(slot, SlotMarker::Effects, !neutral);

        buildChain(engine, s, slot, j);

        if (s.DeviceSingleActive == 0) {
            // Plugged in stopped: it sits silent in the mixer until a press starts it.
            BASS_Mixer_StreamAddChannel(engine.graph.PlayerMixer, play, BASS_MIXER_CHAN_BUFFER);
            BASS_ChannelStop(play);
        }
        // Announced last, when the chain and the mixer connection are in place.
        view.SlotChanged(slot, SlotEvent::Loaded);
    });
}

// The hold lasts as long as the object: the destructor gives it back, also when a scope is left by
// an exception.
EffectMemoryHold::EffectMemoryHold() {
    audioplat::holdEffectMemory();
}

EffectMemoryHold::~EffectMemoryHold() {
    audioplat::releaseEffectMemory();
}

} // namespace sr::audio

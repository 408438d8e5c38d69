/*
 * Opens, measures and frees the announce sound and the jingle that follows it. Both take the same
 * path: a decoding source, a tempo stream over it, then the players' mixer unless single output is
 * on. The announce sound's handle belongs to the caller, whereas the jingle's is kept in the
 * engine's state, where opening a new one first frees the old. The jingle also gets its slot's
 * effects, cue and stop position before it is plugged in.
 */
#include "audio/announce_streams.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/fx_values.h"
#include "audio/slot_stop.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {
namespace {

// A decoding source of the file: a stream, else a tracker module; 0 when neither opens.
DWORD openSource(const std::string& path) {
    DWORD source = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    if (source == 0)
        source = BASS_MusicLoad(FALSE, path.c_str(), 0, 0,
                                BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN | BASS_MUSIC_RAMP, 0);
    return source;
}

bool singleOutput(const config::Settings& s) {
    return s.DeviceSingleActive != 0;
}

// A tempo stream over `source` that takes it along when freed; 0 (and the source freed) when it fails.
HSTREAM tempoOver(const config::Settings& s, DWORD source) {
    // With a single output the stream is played directly, so it must not be a decoding one; a
    // mixer accepts only decoding channels, hence the extra flag otherwise.
    const HSTREAM stream =
        BASS_FX_TempoCreate(source, BASS_FX_FREESOURCE | (singleOutput(s) ? 0 : BASS_STREAM_DECODE));
    if (stream == 0)
        FreeAnnounceStream(source);
    return stream;
}

// Waits silent in the players' mixer until the tick plays it.
bool plugIn(const config::Settings& s, const AudioGraph& graph, HSTREAM stream) {
    if (singleOutput(s))
        return true;
    // A channel can sit in only one mixer at a time, so it is taken out of a former one before
    // being added.
    BASS_Mixer_ChannelRemove(stream);
    if (!BASS_Mixer_StreamAddChannel(graph.PlayerMixer, stream, BASS_MIXER_BUFFER))
        return false;
    BASS_ChannelStop(stream);
    return true;
}

} // namespace

StreamHandle OpenAnnounceStream(const EngineShared& engine, const std::string& fullPath) {
    const config::Settings& s = Handed(engine.settings);
    const DWORD source = openSource(fullPath);
    if (source == 0)
        return 0;
    const HSTREAM stream = tempoOver(s, source);
    if (stream == 0)
        return 0;
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.0f);
    if (!plugIn(s, engine.graph, stream)) {
        // Freeing the tempo stream is enough, since BASS_FX_FREESOURCE makes it free the source as
        // well.
        FreeAnnounceStream(stream);
        return 0;
    }
    return stream;
}

void FreeAnnounceStream(StreamHandle stream) {
    FreeAnyStream(stream);
}

std::int32_t StreamSeconds(StreamHandle stream) {
    if (stream == 0)
        return 0;
    const double seconds = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    // Halves go to the even number under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. A
    // negative length, which BASS returns on an error, becomes 0.
    return seconds > 0 ? std::int32_t(std::nearbyint(seconds)) : 0;
}

AfterJingle OpenAfterJingleStream(EngineShared& engine, const JingleSlot& j) {
    FreeAfterJingleStream(engine.state);
    AfterJingle out;
    EngineState& links = engine.state;
    // Both fade values are stored before the stream handle. The handle's release store below then
    // publishes them to a thread that reads it with acquire.
    links.TAJingleFadeOut.store(j.FadeOut.load(), std::memory_order_relaxed);
    links.TAJingleFadeAttrib.store(j.FadeAttrib.load(), std::memory_order_relaxed);
    const DWORD source = openSource(GetFullPath(j.Path));
    const config::Settings& s = Handed(engine.settings);
    const HSTREAM stream = source != 0 ? tempoOver(s, source) : 0;
    // On failure the result holds only zeros, and TAJingleStream stays 0 from the free above.
    if (stream == 0)
        return out;
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_BUFFER, 0);
    links.TAJingleStream.store(stream, std::memory_order_release);

    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(stream, &info);
    // Without a stored base frequency the file's own sample rate is used to read the effect
    // values.
    const FxValues fx = ParseFXV(j.FXV, j.BaseFreq != 0 ? j.BaseFreq : std::int32_t(info.freq));
    std::array<float, 7> gains{};
    // The sign is turned for each of the seven bands: a stored 3 becomes a gain of -3.
    for (std::size_t k = 0; k < gains.size(); ++k)
        gains[k] = float(-fx.eq[k]);
    SetDSP_EQtmJnStrm(engine, 0, 2.5f, 0, EqBandCentres(s), gains);
    UpdateTempo(stream, 0, fx.tempo);
    UpdateTempo(stream, 1, fx.rate);
    UpdateTempo(stream, 2, fx.pitch);
    out.reverbFX = BASS_ChannelSetFX(stream, BASS_FX_DX8_REVERB, 10);
    UpdateReverb(engine.fxParameters, out.reverbFX, fx.reverb);
    // BASS takes the tail in seconds, so a value of 1500 is passed as 1.5.
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_TAIL, float(fx.reverbTail * 0.001));

    // A negative cue is raised to 0 before the cast, as a negative double has no valid unsigned
    // value.
    out.cueStart = QWORD(std::max(j.CueStart, 0.0));
    BASS_ChannelSetPosition(stream, out.cueStart, BASS_POS_BYTE);
    if (j.StopPos > 0) {
        BASS_ChannelSetSync(stream, BASS_SYNC_POS, QWORD(j.StopPos), FadeOutSynctmJn, &engine.state);
        // Example at 176400 bytes a second: a length of 1764000, a stop at 882000 and a fade of
        // 2000 ms (352800 bytes) leave an offset of 529200. If the fade would run past the end,
        // the offset is 0.
        const double fadeBytes =
            double(BASS_ChannelSeconds2Bytes(stream, std::max(j.FadeOut.load(), 0) / 1000.0));
        const double left = double(BASS_ChannelGetLength(stream, BASS_POS_BYTE)) - j.StopPos - fadeBytes;
        out.endOffset = std::max(left, 0.0);
    }
    out.volFX = BASS_ChannelSetFX(stream, BASS_FX_BFX_VOLUME, 10);
    UpdateVol(engine.fxParameters, out.volFX, CInt(j.Volm));
    BASS_ChannelUpdate(stream, 0);
    plugIn(s, engine.graph, stream);
    return out;
}

void FreeAfterJingleStream(EngineState& engine) {
    // Takes the handle and clears it in one step, so a repeated call gets 0 and frees nothing
    // twice.
    const HSTREAM stream = engine.TAJingleStream.exchange(0, std::memory_order_acq_rel);
    FreeAnnounceStream(stream);
    TAEqFX() = 0;
}

} // namespace sr::audio

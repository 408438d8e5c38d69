/*
 * Builds the BASS mixer graph in engine.graph, opens the output devices beneath it and takes both
 * down again. SetupMixers frees what exists, splits the player and input mixers in two and feeds
 * one copy of each to the main and the auxiliary mix; bassini then opens an output's device and,
 * in mixer mode, puts a playing split of its mix there. OutDevice must be filled first, since it
 * decides which devices are opened and freed. Open failures land in outputFailure, which
 * WatchOutputs also updates when a running device is lost or returns.
 */
#include "audio/audio_devices.h"

#include <string>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/bass_api.h"
#include "platform/error/vb_error.h"

namespace sr::audio {

namespace {

// Every mixer: decoding, never ending, floating point.
constexpr DWORD kMixerFlags = BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT;

bool singleOutput(const config::Settings& s) {
    return s.DeviceSingleActive != 0;
}

// The active rate wins, then the saved one: MixerFreqActive 0 with MixerFreq 48000 gives 48000,
// and both 0 give 44100.
DWORD mixerRate(const config::Settings& s) {
    return DWORD(s.MixerFreqActive > 0 ? s.MixerFreqActive : s.MixerFreq > 0 ? s.MixerFreq : 44100);
}

// BASS_Init that counts an already initialised device (a device picked again) as ready.
bool initDevice(int device, DWORD rate) {
    return BASS_Init(device, rate, 0, nullptr, nullptr) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY;
}

// The library's own playback buffer, taken once before the first doubling.
DWORD defaultBuffer() {
    // A local static is read on the first call only: were the default 500 ms, bassini would set
    // 1000 every time, while a fresh read would find 1000 and make it 2000.
    static const DWORD ms = BASS_GetConfig(BASS_CONFIG_BUFFER);
    return ms;
}

// The numbered fallback, such as "device 3", matters because OutputFailureInfo::failed() tests for
// a non-empty name.
std::string deviceName(int device) {
    BASS_DEVICEINFO info{};
    if (BASS_GetDeviceInfo(DWORD(device), &info) && info.name)
        return info.name;
    return "device " + std::to_string(device);
}

// An output that did not open is said and kept said (OutputFailure): one that played on the silent
// device instead would look as if it played while nothing is heard.
void reportOutputFailure(EngineShared& engine, std::uint8_t output, int device, int code, int playingOn) {
    OutputFailureInfo& f = engine.graph.outputFailure[output];
    // Replaces the whole record, so an earlier `lost` mark goes too; a playingOn of 0 leaves the
    // replacement's name empty.
    f = {deviceName(device), code, playingOn > 0 ? deviceName(playingOn) : std::string()};
    Installed(engine.links).OutputFailed(output, f);
}

void startSplit(HSTREAM split) {
    BASS_ChannelSetAttribute(split, BASS_ATTRIB_BUFFER, 0);
    BASS_ChannelStart(split);
}

} // namespace

void SetupMixers(EngineShared& engine) {
    Trap("SetupMixers (audio/audio_devices.cpp)", [&] {
        auto& g = engine.graph;
        const auto& s = Handed(engine.settings);
        // Must run before anything is created, because it frees the devices and, in mixer mode,
        // zeroes the handles assigned below.
        FreeBASS(engine);
        BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1);
        // A new stream belongs to the current device, so opening the silent device here makes it
        // the home of the mixers; they then outlive a change of the real outputs.
        BASS_Init(0, mixerRate(s), 0, nullptr, nullptr);
        g.PlayerMixer = BASS_Mixer_StreamCreate(mixerRate(s), 2, kMixerFlags);
        g.InputMixer = BASS_Mixer_StreamCreate(mixerRate(s), 2, kMixerFlags);
        for (int i = 0; i < 2; ++i) {
            // Splits read the same mix independently, so each output gets the full signal. Index 0
            // is for main, 1 for auxiliary, and they decode because mixers pull from them.
            g.PlayerSplit[i] = BASS_Split_StreamCreate(g.PlayerMixer, BASS_STREAM_DECODE, nullptr);
            g.InputSplit[i] = BASS_Split_StreamCreate(g.InputMixer, BASS_STREAM_DECODE, nullptr);
        }
        g.MainOutMixer = BASS_Mixer_StreamCreate(mixerRate(s), 2, kMixerFlags);
        BASS_ChannelSlideAttribute(g.MainOutMixer, BASS_ATTRIB_VOLDSP, float(s.DeviceVolume[0] * 0.01), 50);
        g.AuxOutMixer = BASS_Mixer_StreamCreate(mixerRate(s), 2, kMixerFlags);
        BASS_ChannelSlideAttribute(g.AuxOutMixer, BASS_ATTRIB_VOLDSP, float(s.DeviceVolume[1] * 0.01), 50);
        BASS_Mixer_StreamAddChannel(g.MainOutMixer, g.PlayerSplit[0], BASS_MIXER_CHAN_BUFFER);
        BASS_Mixer_StreamAddChannel(g.AuxOutMixer, g.PlayerSplit[1], BASS_MIXER_CHAN_BUFFER);
        BASS_Mixer_StreamAddChannel(g.MainOutMixer, g.InputSplit[0], BASS_MIXER_CHAN_BUFFER);
        BASS_Mixer_StreamAddChannel(g.AuxOutMixer, g.InputSplit[1], BASS_MIXER_CHAN_BUFFER);
        // Has to precede AuxMuteSplit: that split plays on the current device, and in mixer mode
        // this call leaves the main device, or its fallback, current.
        bassini(engine, 0);
        // Always pulled, muted, on the main device: the auxiliary mix keeps running without its device.
        g.AuxMuteSplit = BASS_Split_StreamCreate(g.AuxOutMixer, 0, nullptr);
        BASS_ChannelSetAttribute(g.AuxMuteSplit, BASS_ATTRIB_BUFFER, 0);
        // A slide of 0 ms takes effect at once, and it comes before the start so that the
        // auxiliary mix is not heard on the main device.
        BASS_ChannelSlideAttribute(g.AuxMuteSplit, BASS_ATTRIB_VOLDSP, 0, 0);
        BASS_ChannelStart(g.AuxMuteSplit);
        bassini(engine, 1);
    });
}

void bassini(EngineShared& engine, std::uint8_t output) {
    Trap("bassini (audio/audio_devices.cpp)", [&] {
        auto& g = engine.graph;
        const auto& s = Handed(engine.settings);
        // The range error below is thrown only in mixer mode and after this point, so the index
        // needs its own guard here.
        if (output <= 1)
            g.outputFailure[output] = {};
        if (singleOutput(s)) {
            if (!initDevice(g.OutDevice[0], mixerRate(s))) {
                // Read before the fallback BASS_Init, which sets the error code anew.
                const int code = BASS_ErrorGetCode();
                BASS_Init(-1, 44100, 0, nullptr, nullptr);
                // BASS_GetDevice gives -1 when no device is current; the call below turns that
                // into 0, reported as no replacement.
                const int current = int(BASS_GetDevice());
                reportOutputFailure(engine, 0, g.OutDevice[0], code, current > 0 ? current : 0);
            }
            // Twice the library default, once: a device change must not double it again.
            BASS_SetConfig(BASS_CONFIG_BUFFER, 2 * defaultBuffer());
            return;
        }
        if (output == 0) {
            // The old split goes first, or two splits would play the same mix together.
            FreeOutp(g, 0);
            BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1);
            // An unplugged device falls back to the system default, which BASS_Init makes current.
            if (!initDevice(g.OutDevice[0], mixerRate(s))) {
                const int code = BASS_ErrorGetCode();
                BASS_Init(-1, 44100, 0, nullptr, nullptr);
                const int current = int(BASS_GetDevice());
                reportOutputFailure(engine, 0, g.OutDevice[0], code, current > 0 ? current : 0);
            }
            // After a fallback this call fails, since the chosen device is not initialised, and
            // the default device stays current; the split below is then created there.
            BASS_SetDevice(DWORD(g.OutDevice[0]));
            g.OutputSplit[0] = BASS_Split_StreamCreate(g.MainOutMixer, 0, nullptr);
            startSplit(g.OutputSplit[0]);
            return;
        }
        if (output > 1)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        // Freed before the test for no device, so choosing 0 also silences an auxiliary output
        // that was playing.
        FreeOutp(g, 1);
        if (g.OutDevice[1] == 0)
            return;
        BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1);
        if (!initDevice(g.OutDevice[1], mixerRate(s))) {
            // Without its device there is no auxiliary output; a split on the current device would
            // play the programme a second time on the main output.
            reportOutputFailure(engine, 1, g.OutDevice[1], BASS_ErrorGetCode(), 0);
            return;
        }
        BASS_SetDevice(DWORD(g.OutDevice[1]));
        g.OutputSplit[1] = BASS_Split_StreamCreate(g.AuxOutMixer, 0, nullptr);
        startSplit(g.OutputSplit[1]);
    });
}

// Compares each device's loss count with the last one seen, so even an outage that began and ended
// between two calls is noticed. Further losses are not told again until the return has been.
void WatchOutputs(EngineShared& engine) {
    Trap("WatchOutputs (audio/audio_devices.cpp)", [&] {
        auto& g = engine.graph;
        const std::size_t outputs = singleOutput(Handed(engine.settings)) ? 1 : 2;
        for (std::size_t o = 0; o < outputs; ++o) {
            const std::int16_t device = g.OutDevice[o];
            if (device <= 0)
                continue;
            unsigned losses = 0;
            const bool lost = sr::audioplat::outputLost(unsigned(device), &losses);
            auto& w = g.outputWatch[o];
            if (w.device != device || losses < w.losses) // another device, or the device opened afresh
                w = {device, 0, false};
            if (losses > w.losses && !w.lostSaid) {
                g.outputFailure[o] = {deviceName(device), BASS_ERROR_START, {}, true}; // kept said meanwhile
                Installed(engine.links).OutputLost(std::uint8_t(o), g.outputFailure[o].device, false);
                w.lostSaid = true;
            }
            w.losses = losses;
            // If the count rose but the device is already back, the loss and the return are both
            // told in this same pass.
            if (w.lostSaid && !lost) {
                g.outputFailure[o] = {};
                Installed(engine.links).OutputLost(std::uint8_t(o), deviceName(device), true);
                w.lostSaid = false;
            }
        }
    });
}

// An output above 1 reads the auxiliary record instead of failing. The reference points into the
// graph, so its content changes with the next bassini or WatchOutputs.
const OutputFailureInfo& OutputFailure(const AudioGraph& graph, std::uint8_t output) {
    return graph.outputFailure[output > 1 ? 1 : output];
}

void FreeOutp(AudioGraph& graph, std::uint8_t output) {
    Trap("FreeOutp (audio/audio_devices.cpp)", [&] {
        if (output > 1)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        auto& split = graph.OutputSplit[output];
        BASS_StreamFree(split);
        // `split` is a reference, so this clears the graph's own handle and a repeated call passes
        // 0 instead of a freed stream.
        split = 0;
    });
}

void FreeBASS(EngineShared& engine) {
    Trap("FreeBASS (audio/audio_devices.cpp)", [&] {
        auto& g = engine.graph;
        const auto& s = Handed(engine.settings);
        // BASS_RecordFree acts on the current recording device, hence the selection first.
        BASS_RecordSetDevice(s.DeviceIn == 0 ? DWORD(-1) : DWORD(s.DeviceIn));
        BASS_RecordFree();
        g.MicStream = 0;
        if (singleOutput(s)) {
            BASS_Free();
            return;
        }
        FreeOutp(g, 0);
        FreeOutp(g, 1);
        BASS_StreamFree(g.AuxMuteSplit);
        g.AuxMuteSplit = 0;
        for (int i = 0; i < 2; ++i) {
            BASS_StreamFree(g.OutputSplit[i]);
            g.OutputSplit[i] = 0;
            // BASS_Free acts on the current device. OutDevice {2, 0} frees device 2 and then the
            // silent device 0; {2, 3} frees 2 and 3 and leaves device 0 to the step after the
            // loop.
            BASS_SetDevice(DWORD(g.OutDevice[i]));
            BASS_Free();
        }
        // With an auxiliary device the passes above leave the silent device (and its mixers) running.
        if (g.OutDevice[1] != 0 && BASS_SetDevice(0))
            BASS_Free();
        // The mixers went with their device, so their handles are dropped; SetMainVolume relies on
        // MainOutMixer being 0 to skip its slide.
        g.PlayerMixer = g.InputMixer = g.MainOutMixer = g.AuxOutMixer = 0;
        g.PlayerSplit = {};
        g.InputSplit = {};
    });
}

void OpenMic(AudioGraph& g, const config::Settings& s) {
    Trap("OpenMic (audio/audio_devices.cpp)", [&] {
        // 0 means the default device. So does -1, which ListInDev stores when a remembered name is
        // no longer found.
        BASS_RecordInit(s.DeviceIn == 0 ? -1 : s.DeviceIn);
        BASS_RECORDINFO info{};
        BASS_RecordGetInfo(&info);
        // Without a callback the samples stay buffered in the recording channel, where the tempo
        // stream fetches them.
        const HRECORD rec = BASS_RecordStart(info.freq, 2, 0, nullptr, nullptr);
        if (singleOutput(s)) {
            g.MicStream = BASS_FX_TempoCreate(rec, BASS_FX_FREESOURCE);
            return;
        }
        // Decoding, because InputMixer pulls it; BASS_FX_FREESOURCE ties the recording channel to
        // this stream, so CloseMic frees only MicStream.
        g.MicStream = BASS_FX_TempoCreate(rec, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        // The microphone stays silent until the microphone key or talk-over opens it.
        BASS_ChannelSlideAttribute(g.InputSplit[0], BASS_ATTRIB_VOLDSP, 0, 10);
        // The mute sits on the splits, so it covers everything in InputMixer and can be lifted for
        // each output separately.
        BASS_ChannelSlideAttribute(g.InputSplit[1], BASS_ATTRIB_VOLDSP, 0, 10);
        BASS_Mixer_StreamAddChannel(g.InputMixer, g.MicStream, BASS_MIXER_CHAN_BUFFER);
    });
}

void CloseMic(AudioGraph& g) {
    Trap("CloseMic (audio/audio_devices.cpp)", [&] {
        // Taken apart from the mixer down to the device: out of the mix, then the stream, then
        // recording itself.
        BASS_Mixer_ChannelRemove(g.MicStream);
        BASS_StreamFree(g.MicStream);
        g.MicStream = 0;
        BASS_RecordFree();
    });
}

// 80 percent becomes 8000 on the global scale of 0 to 10000, or 0.8 on the mixer. `percent` is not
// clamped, and `ms` has no effect with a single output.
void SetMainVolume(const AudioGraph& graph, int percent, bool singleOutput, std::uint32_t ms) {
    if (singleOutput)
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, DWORD(percent * 100));
    else if (graph.MainOutMixer != 0)
        BASS_ChannelSlideAttribute(graph.MainOutMixer, BASS_ATTRIB_VOLDSP, float(percent) * 0.01f, ms);
}

// Slides the mix, not its playing split, so the volume holds when bassini replaces that split.
void SlideAuxVolume(const AudioGraph& graph, int percent, std::uint32_t ms) {
    BASS_ChannelSlideAttribute(graph.AuxOutMixer, BASS_ATTRIB_VOLDSP, float(percent) * 0.01f, ms);
}

int LastErrorCode() {
    return BASS_ErrorGetCode();
}

} // namespace sr::audio

/*
 * Plays jingles through a mixer in real time and records which expected events happened. Each
 * jingle is a file decoder wrapped in a tempo stream with three effects, plugged into the mixer
 * stopped. The calling code starts, polls and alters the streams while they render, so each result
 * comes from a poll with a time limit. Source handles of the looping jingles are kept because loop
 * points and the loop flag are set there, not on the tempo stream.
 */
#include "render_scenario.h"

#include <chrono>
#include <thread>
#include <vector>

#include "audio_fixture.h"

namespace srtest {
namespace {

// The tempo stream owns the decoder (BASS_FX_FREESOURCE), so freeing the returned handle frees
// both; `source` is only for changing the loop. Higher priorities run first: volume at 20, reverb
// at 10, equaliser at 5.
HSTREAM slot(HSTREAM mixer, const std::string& path, HSTREAM* source = nullptr) {
    const HSTREAM src = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    if (source)
        *source = src;
    const HSTREAM t = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
    BASS_ChannelSetAttribute(t, BASS_ATTRIB_BUFFER, 0);
    const HFX eq = BASS_ChannelSetFX(t, BASS_FX_BFX_PEAKEQ, 5);
    const float centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    for (int b = 0; b < 7; ++b) {
        // Gains cycle through -3, 0 and +3 dB for bands 0, 1 and 2, then start over at band 3.
        // With fQ at 0 the bandwidth of 2.5 octaves applies.
        BASS_BFX_PEAKEQ p{b, 2.5f, 0.0f, centres[b], float(b % 3) * 3.0f - 3.0f, BASS_BFX_CHANALL};
        BASS_FXSetParameters(eq, &p);
    }
    const HFX reverb = BASS_ChannelSetFX(t, BASS_FX_DX8_REVERB, 10);
    BASS_DX8_REVERB r{0, -10, 400, 0.5f};
    BASS_FXSetParameters(reverb, &r);
    const HFX vol = BASS_ChannelSetFX(t, BASS_FX_BFX_VOLUME, 20);
    BASS_BFX_VOLUME v{0, 0.8f};
    BASS_FXSetParameters(vol, &v);
    BASS_Mixer_StreamAddChannel(mixer, t, BASS_MIXER_CHAN_BUFFER);
    BASS_ChannelStop(t);
    return t;
}

// Tests once more after the deadline, so a condition met during the last sleep still counts. A
// predicate may carry state from poll to poll, as the loop check does.
template <typename Pred> bool waitFor(Pred pred, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

} // namespace

RenderScenarioResult runRenderScenario(const std::string& folder) {
    RenderScenarioResult result;
    sr::audioplat::testing::useManualClock(false);
    sr::audioplat::testing::setHardwareEnabled(false);
    const std::string shortFile = folder + "/short.wav", longFile = folder + "/long.wav";
    writeWav16(shortFile, 44100, 2, 13230, sine(440, 0.4, 44100));
    writeWav16(longFile, 44100, 2, 44100, sine(300, 0.4, 44100));
    const MixerGraph graph = openMixerGraph();
    const HSTREAM mixer = graph.mixer, out = graph.out;

    // A looping jingle between 0.1 s and 0.3 s.
    HSTREAM loopSource = 0;
    const HSTREAM loop = slot(mixer, longFile, &loopSource);
    BASS_ChannelFlags(loopSource, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelSetPosition(loopSource, 4410 * 4, BASS_POS_LOOP);
    BASS_ChannelSetPosition(loopSource, 13230 * 4, BASS_POS_END);
    // A sequence jingle looping between 0.2 s and 0.5 s.
    HSTREAM seqSource = 0;
    const HSTREAM seq = slot(mixer, longFile, &seqSource);
    BASS_ChannelFlags(seqSource, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelSetPosition(seqSource, 8820 * 4, BASS_POS_LOOP);
    BASS_ChannelSetPosition(seqSource, 22050 * 4, BASS_POS_END);
    // Tempo-changed jingles that end on their own; one of them plays twice.
    std::vector<HSTREAM> tempo;
    // Moderate settings, and the far corners the effects editor reaches (tempo and rate by 30 %, pitch
    // by an octave, against each other).
    const float settings[][3] = {
        {10, 2, 44100}, {15, 1, 44100}, {20, 0, 46000}, {30, -12, 30870}, {-30, 12, 57330}};
    for (const auto& set : settings) {
        tempo.push_back(slot(mixer, shortFile));
        // Tempo and rate multiply: +30 % at 30870 Hz gives 1.3 * 0.7 = 0.91, so the 0.3 s file
        // lasts about 0.33 s.
        BASS_ChannelSetAttribute(tempo.back(), BASS_ATTRIB_TEMPO, set[0]);
        BASS_ChannelSetAttribute(tempo.back(), BASS_ATTRIB_TEMPO_PITCH, set[1]);
        BASS_ChannelSetAttribute(tempo.back(), BASS_ATTRIB_TEMPO_FREQ, set[2]);
    }
    BASS_ChannelPlay(loop, FALSE);
    BASS_ChannelPlay(seq, FALSE);
    for (HSTREAM t : tempo)
        BASS_ChannelPlay(t, FALSE);
    QWORD last = 0;
    result.loopWrapped = waitFor(
        [&] {
            // A wrap shows as a position below the one polled before, such as 52000 and then
            // 18000. The lower bound, byte 17640, rules out a jump to the start of the file.
            const QWORD pos = BASS_ChannelGetPosition(loop, BASS_POS_BYTE);
            const bool back = pos < last && pos >= 4410 * 4;
            last = pos;
            return back;
        },
        2000);
    // Released in the last 1500 frames before the loop end, where the decoder has turned back already.
    waitFor(
        [&] {
            const QWORD pos = BASS_ChannelGetPosition(seq, BASS_POS_BYTE) / 4;
            // Frames 20550 to 21749, about 27 ms, which polls 2 ms apart can hit.
            return pos >= 22050 - 1500 && pos < 22050 - 300;
        },
        3000);
    // The end moves to the file's end before looping is switched off; in the other order the
    // stream could stop at the old end, frame 22050.
    BASS_ChannelSetPosition(seqSource, BASS_ChannelGetLength(seqSource, BASS_POS_BYTE), BASS_POS_END);
    BASS_ChannelFlags(seqSource, 0, BASS_SAMPLE_LOOP);
    // Stopping alone is not enough: the source must stand at byte 176400, the end of the file, not
    // at 88200, the old loop end.
    result.releasedPlayedOn =
        waitFor([&] { return BASS_ChannelIsActive(seq) == BASS_ACTIVE_STOPPED; }, 3000) &&
        BASS_ChannelGetPosition(seqSource, BASS_POS_BYTE) == 44100 * 4;
    bool ended = waitFor(
        [&] {
            for (HSTREAM t : tempo)
                if (BASS_ChannelIsActive(t) != BASS_ACTIVE_STOPPED)
                    return false;
            return true;
        },
        3000);
    BASS_ChannelPlay(tempo[0], TRUE); // again from the start, on the stream already stretched
    ended = ended && waitFor([&] { return BASS_ChannelIsActive(tempo[0]) == BASS_ACTIVE_STOPPED; }, 3000);
    result.tempoEnded = ended;
    BASS_ChannelSlideAttribute(loop, BASS_ATTRIB_VOL, 0, 150);
    result.fadeReachedZero = waitFor(
        [&] {
            // Starts at 1 so that a failed read cannot pass for a finished fade.
            float v = 1;
            BASS_ChannelGetAttribute(loop, BASS_ATTRIB_VOL, &v);
            return v == 0.0f;
        },
        2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a few cycles more at volume 0

    for (HSTREAM t : tempo)
        BASS_StreamFree(t);
    BASS_StreamFree(loop);
    BASS_StreamFree(seq);
    BASS_StreamFree(out);
    BASS_StreamFree(mixer);
    BASS_SetDevice(1);
    BASS_Free();
    BASS_SetDevice(0);
    BASS_Free();
    return result;
}

} // namespace srtest

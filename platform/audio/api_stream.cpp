// Stream creation and release: files, modules, tempo streams, mixers and splits.
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/audio/audio_error.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/decoder.h"
#include "platform/audio/engine.h"
#include "platform/audio/file_stream.h"
#include "platform/audio/mixer_stream.h"
#include "platform/audio/path_text.h"
#include "platform/audio/split_stream.h"
#include "platform/audio/tempo_stream.h"

using namespace sr::audioplat;

namespace {

// Flags that the streams made here may receive. Other bits the caller passes are masked off,
// unless a creating call adds one of its own, as the tempo and mixer calls do.
constexpr DWORD kStreamFlags =
    BASS_SAMPLE_LOOP | BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE;

// Call with the engine lock held. The sign test comes first, so the device lookup is not made with
// -1.
bool deviceReady(Engine& e) {
    return e.currentDevice() >= 0 && e.device(e.currentDevice());
}

// Common path of BASS_StreamCreateFile and BASS_MusicLoad: turn the argument into a path, open a
// decoder, wrap it in a FileStream and register that. Each step returns 0 with its own error code,
// and what was built so far is released by its unique_ptr.
DWORD createFromFile(BOOL mem, const void* file, DWORD flags, bool module, DWORD freq) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    if (!deviceReady(e))
        return fail<DWORD>(BASS_ERROR_INIT);
    if (mem)
        return fail<DWORD>(BASS_ERROR_NOTAVAIL);
    const std::string path = fileNameArgument(file, (flags & BASS_UNICODE) != 0);
    if (path.empty())
        return fail<DWORD>(BASS_ERROR_FILEOPEN);
    int error = 0;
    std::unique_ptr<Decoder> dec;
    if (module) {
        // A module is rendered at the requested rate, else at the device's, else at 44100. With
        // freq 0 on a device reporting 0, the decoder is opened at 44100.
        const int rate = freq ? int(freq) : e.device(e.currentDevice())->rate();
        dec = openModuleDecoder(path, rate > 0 ? rate : 44100, error);
    } else {
        dec = openFileDecoder(path, error);
    }
    if (!dec)
        return fail<DWORD>(error);
    auto stream = std::make_unique<FileStream>(
        std::move(dec), module ? BASS_CTYPE_MUSIC_MOD : BASS_CTYPE_STREAM, flags & kStreamFlags);
    const DWORD h = e.addChannel(std::move(stream));
    if (!h)
        return fail<DWORD>(BASS_ERROR_MEM);
    setOk();
    return h;
}

BOOL freeKind(DWORD handle, bool music) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // The handle must match the call used: BASS_StreamFree refuses a module and BASS_MusicFree
    // refuses everything else, both with the error for an unknown handle.
    if ((ch->ctype() == BASS_CTYPE_MUSIC_MOD) != music)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    e.freeChannel(ch);
    setOk();
    return TRUE;
}

} // namespace

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD, QWORD, DWORD flags) {
    return createFromFile(mem, file, flags, false, 0);
}

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD, DWORD, DWORD flags, DWORD freq) {
    return createFromFile(mem, file, flags, true, freq);
}

BOOL BASS_StreamFree(HSTREAM handle) {
    return freeKind(handle, false);
}

BOOL BASS_MusicFree(HMUSIC handle) {
    return freeKind(handle, true);
}

HSTREAM BASS_FX_TempoCreate(DWORD chan, DWORD flags) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* src = e.channel(chan);
    if (!src)
        return fail<DWORD>(BASS_ERROR_HANDLE);
    if (!src->decoding())
        return fail<DWORD>(BASS_ERROR_DECODE);
    // A source can have only one reader here. Tempo streams and splits raise consumers, and a
    // mixer input has mixer set, so both are tested.
    if (src->consumers > 0 || src->mixer)
        return fail<DWORD>(BASS_ERROR_ALREADY);
    auto tempo = std::make_unique<TempoStream>(src, flags & (kStreamFlags | BASS_FX_FREESOURCE));
    // Counted before registration and taken back if that fails, so that the source does not stay
    // marked as in use.
    src->consumers++;
    const DWORD h = e.addChannel(std::move(tempo));
    if (!h) {
        src->consumers--;
        return fail<DWORD>(BASS_ERROR_MEM);
    }
    setOk();
    return h;
}

HSTREAM BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    if (!deviceReady(e))
        return fail<DWORD>(BASS_ERROR_INIT);
    if (freq == 0 || freq > 384000 || chans == 0)
        return fail<DWORD>(BASS_ERROR_ILLPARAM);
    auto mixer = std::make_unique<MixerStream>(int(freq), flags & (kStreamFlags | BASS_MIXER_NONSTOP));
    const DWORD h = e.addChannel(std::move(mixer));
    if (!h)
        return fail<DWORD>(BASS_ERROR_MEM);
    setOk();
    return h;
}

BOOL BASS_Mixer_StreamAddChannel(HSTREAM handle, DWORD channel, DWORD) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    // The cast gives null both for an unknown handle and for a channel that is not a mixer, so one
    // test covers the two.
    auto* mixer = dynamic_cast<MixerStream*>(e.channel(handle));
    Channel* input = e.channel(channel);
    if (!mixer || !input)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // An input already read by a tempo stream or a split is refused, since the mixer would be a
    // second reader of it.
    if (input->consumers > 0)
        return fail<BOOL>(BASS_ERROR_ALREADY);
    const int rc = e.addToMixer(mixer, input);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_Mixer_ChannelRemove(DWORD handle) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* input = e.channel(handle);
    // Only the input's handle is needed, as the channel itself knows its mixer. One that is in no
    // mixer is reported as a bad handle.
    if (!input || !input->mixer)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    e.removeFromMixer(input);
    setOk();
    return TRUE;
}

HSTREAM BASS_Split_StreamCreate(DWORD channel, DWORD flags, const int* chanmap) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* src = e.channel(channel);
    if (!src)
        return fail<DWORD>(BASS_ERROR_HANDLE);
    if (!src->decoding())
        return fail<DWORD>(BASS_ERROR_DECODE);
    if (chanmap)
        return fail<DWORD>(BASS_ERROR_NOTAVAIL);
    // Only the mixer is tested. Earlier splits of this source have raised consumers, and testing
    // that as well would refuse a second split.
    if (src->mixer)
        return fail<DWORD>(BASS_ERROR_ALREADY);
    if (!deviceReady(e))
        return fail<DWORD>(BASS_ERROR_INIT);
    SplitSource* shared = e.splitSourceFor(src);
    auto split = std::make_unique<SplitStream>(shared, flags & kStreamFlags);
    shared->splitCount++;
    src->consumers++;
    const DWORD h = e.addChannel(std::move(split));
    if (!h)
        return fail<DWORD>(BASS_ERROR_MEM);
    setOk();
    return h;
}

HSTREAM BASS_StreamCreateURL(const char* url, DWORD, DWORD flags, DOWNLOADPROC*, void*) {
    Engine& e = Engine::instance();
    {
        // The lock is held for this check only. Keeping it during the wait would block the other
        // calls that need the engine for as long as the server takes.
        sr::sync::LockGuard lock(e.mutex());
        if (!deviceReady(e))
            return fail<DWORD>(BASS_ERROR_INIT);
    }
    if (!url)
        return fail<DWORD>(BASS_ERROR_ILLPARAM);
    const std::string address(url);
    std::string scheme =
        address.substr(0, address.find("://") == std::string::npos ? 0 : address.find("://"));
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return fail<DWORD>(BASS_ERROR_PROTOCOL);

    // The connection is made on a thread of its own; the caller waits, pumping its events if it asked to.
    struct Opening {
        std::atomic<bool> done{false};
        std::atomic<bool> cancel{false};
        std::unique_ptr<Decoder> decoder;
        int error = 0;
    };
    // Shared by the caller and the thread: after a timeout the caller returns at once while the
    // thread may still write here, and the last of the two to let go frees it.
    auto opening = std::make_shared<Opening>();
    const int timeout = int(e.netTimeoutMs.load());
    const std::string caFile = certificateAuthorities();
    // The address, timeout and bundle path are captured as copies, because the detached thread can
    // outlive this call and the caller's url.
    std::thread([opening, address, timeout, caFile] {
        opening->decoder = openUrlDecoder(address, timeout, caFile, &opening->cancel, opening->error);
        // Must stay the last step. The release store pairs with the acquire load in the wait loop,
        // which makes the plain fields decoder and error visible to the caller.
        opening->done.store(true, std::memory_order_release);
    }).detach();
    // An outer limit above the network timeout: 5000 ms gives 16000 ms. The 60000 ms maximum of
    // BASS_SetConfig gives 181000, well within an int.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * timeout + 1000);
    while (!opening->done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > limit) {
            opening->cancel.store(true); // the thread ends by itself and drops what it made
            return fail<DWORD>(BASS_ERROR_TIMEOUT);
        }
        runWaitPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!opening->decoder)
        return fail<DWORD>(opening->error);
    sr::sync::LockGuard lock(e.mutex());
    // Checked again because the device may have been freed while the lock was released, for
    // example by code run from the wait pump.
    if (!deviceReady(e))
        return fail<DWORD>(BASS_ERROR_INIT);
    auto stream = std::make_unique<FileStream>(std::move(opening->decoder), BASS_CTYPE_STREAM,
                                               flags & kStreamFlags, true);
    const DWORD h = e.addChannel(std::move(stream));
    if (!h)
        return fail<DWORD>(BASS_ERROR_MEM);
    setOk();
    return h;
}

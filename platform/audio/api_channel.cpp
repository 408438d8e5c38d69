// Channel control: play state, flags, positions, attributes and slides, syncs and levels.
#include <cmath>

#include "platform/audio/audio_error.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/engine.h"
#include "platform/audio/output_device.h"

using namespace sr::audioplat;

namespace {

// Lock-free lookup: these calls may come from a sync procedure on the render thread.
Channel* lookup(DWORD handle) {
    return Engine::instance().channel(handle);
}

} // namespace

// The state becomes playing only after the output check and both preparation steps, so a failed
// start leaves it as it was. A restart has by then already reset the effects.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (restart) {
        sr::sync::LockGuard lock(Engine::instance().mutex());
        // A negative length means that none is known; such a channel is not rewound, but its
        // effects are still reset.
        if (ch->lengthFrames() >= 0)
            ch->setPositionFrames(0);
        ch->resetEffects();
    }
    if (!ch->decoding()) {
        // A lost device plays nothing: the caller learns it now rather than from silence.
        OutputDevice* dev = Engine::instance().device(ch->device);
        // A failed device gets one attempt to reopen, where 0 means success, before the call gives
        // up.
        if (!dev || (dev->failed() && dev->reopenHardware() != 0))
            return fail<BOOL>(BASS_ERROR_START);
    } else if (Engine::instance().reopenFailedHardware()) {
        // A decoding channel sounds through whatever outputs read its mixer: with none left, nowhere.
        return fail<BOOL>(BASS_ERROR_START);
    }
    {
        // The inner block releases the engine lock before prepareToSound runs.
        sr::sync::LockGuard lock(Engine::instance().mutex());
        ch->prepareEffects();
    }
    ch->prepareToSound();
    ch->setState(int(BASS_ACTIVE_PLAYING));
    ch->started.store(true, std::memory_order_relaxed);
    setOk();
    return TRUE;
}

BOOL BASS_ChannelStart(DWORD handle) {
    // Continues without the rewind and effect reset of a restart.
    return BASS_ChannelPlay(handle, FALSE);
}

BOOL BASS_ChannelStop(DWORD handle) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // Unlike pausing, stopping does not require a playing channel, so a repeated stop also
    // succeeds.
    ch->setState(int(BASS_ACTIVE_STOPPED));
    setOk();
    return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // A second pause, or a pause after a stop, fails with NOPLAY.
    if (ch->state() != int(BASS_ACTIVE_PLAYING))
        return fail<BOOL>(BASS_ERROR_NOPLAY);
    ch->setState(int(BASS_ACTIVE_PAUSED));
    setOk();
    return TRUE;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<DWORD>(BASS_ERROR_HANDLE);
    // A state query leaves the last error alone: callers ask it right after a play to report why that
    // play failed.
    return ch->activeState();
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask) {
    Channel* ch = lookup(handle);
    if (!ch) {
        setError(BASS_ERROR_HANDLE);
        // All bits set marks the failure, because 0 is a valid set of flags.
        return DWORD(-1);
    }
    setOk();
    // Only looping and automatic freeing can be changed here; other bits in the caller's mask are
    // dropped.
    return ch->setFlags(flags, mask & (BASS_SAMPLE_LOOP | BASS_STREAM_AUTOFREE));
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (!info)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    info->freq = DWORD(ch->rate());
    info->chans = DWORD(ch->chans());
    info->flags = ch->flags();
    info->ctype = ch->ctype();
    // The resolution follows the sample format in the flags: 32 for floating point, otherwise 16.
    info->origres = (ch->flags() & BASS_SAMPLE_FLOAT) ? 32 : 16;
    info->plugin = 0;
    info->sample = 0;
    info->filename = nullptr;
    setOk();
    return TRUE;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    Channel* ch = lookup(handle);
    // Taking 1 from a zero failure result wraps the unsigned value to all ones, which a caller can
    // tell from a real length of 0.
    if (!ch)
        return fail<QWORD>(BASS_ERROR_HANDLE) - 1;
    if (mode != BASS_POS_BYTE)
        return fail<QWORD>(BASS_ERROR_NOTAVAIL) - 1;
    const std::int64_t frames = ch->lengthFrames();
    if (frames < 0)
        return fail<QWORD>(BASS_ERROR_NOTAVAIL) - 1;
    setOk();
    // Callers count in bytes and the channel in frames: at 4 bytes per frame, 44100 frames are
    // reported as 176400.
    return QWORD(frames) * QWORD(ch->bytesPerFrame());
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<QWORD>(BASS_ERROR_HANDLE) - 1;
    std::int64_t frames;
    // The same call reads the playing position or a loop point, depending on the mode. A negative
    // frame is reported as not available.
    if (mode == BASS_POS_BYTE)
        frames = ch->positionFrames();
    else if (mode == BASS_POS_END || mode == BASS_POS_LOOP)
        frames = ch->loopPoint(mode);
    else
        return fail<QWORD>(BASS_ERROR_NOTAVAIL) - 1;
    if (frames < 0)
        return fail<QWORD>(BASS_ERROR_NOTAVAIL) - 1;
    setOk();
    return QWORD(frames) * QWORD(ch->bytesPerFrame());
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    Engine& e = Engine::instance();
    // The lock is taken before the lookup and held to the end, so finding the channel and moving
    // it form one step under the engine mutex.
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // Integer division drops a partial frame: at 4 bytes per frame, byte 10 becomes frame 2.
    const auto frame = std::int64_t(pos / QWORD(ch->bytesPerFrame()));
    int rc;
    if (mode == BASS_POS_BYTE)
        rc = ch->setPositionFrames(frame);
    else if (mode == BASS_POS_END || mode == BASS_POS_LOOP)
        rc = ch->setLoopPoint(mode, frame);
    else
        rc = BASS_ERROR_NOTAVAIL;
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<QWORD>(BASS_ERROR_HANDLE) - 1;
    // Written as a negated comparison so that NaN, like a negative time, becomes 0.
    if (!(pos >= 0))
        pos = 0;
    setOk();
    // The small addition makes up for rounding error: a product of 4409.9999999 still gives 4410
    // frames, where floor alone would lose one.
    const auto frames = QWORD(std::floor(pos * ch->rate() + 1e-6));
    return frames * QWORD(ch->bytesPerFrame());
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    Channel* ch = lookup(handle);
    if (!ch) {
        setError(BASS_ERROR_HANDLE);
        // Negative, because 0 seconds is a valid answer.
        return -1;
    }
    setOk();
    // The division is in floating point, so a byte count inside a frame keeps its fraction.
    return double(pos) / ch->bytesPerFrame() / ch->rate();
}

// Only checks the handle; the second argument is ignored and no data is rendered here.
BOOL BASS_ChannelUpdate(DWORD handle, DWORD) {
    if (!lookup(handle))
        return fail<BOOL>(BASS_ERROR_HANDLE);
    setOk();
    return TRUE;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (std::isnan(value))
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    // Shares the slide's code path, with a time of 0 and no logarithmic curve.
    const int rc = ch->setAttribute(attrib, value, 0, false);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (!value)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    const int rc = ch->getAttribute(attrib, *value);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (std::isnan(value))
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    // The curve choice arrives as a bit inside the attribute number, so it must be read and then
    // masked out before the number is passed on.
    const bool log = (attrib & BASS_SLIDE_LOG) != 0;
    const int rc = ch->setAttribute(attrib & ~BASS_SLIDE_LOG, value, time, log);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    setOk();
    // FALSE can also mean an unknown handle; the last error tells the two apart.
    return ch->isSliding(attrib) ? TRUE : FALSE;
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<HSYNC>(BASS_ERROR_HANDLE);
    if (!proc)
        return fail<HSYNC>(BASS_ERROR_ILLPARAM);
    // The top byte of the type carries options such as BASS_SYNC_ONETIME, so only the low 24 bits
    // are compared. Position syncs are the one kind accepted.
    if ((type & 0x00FFFFFF) != BASS_SYNC_POS)
        return fail<HSYNC>(BASS_ERROR_ILLTYPE);
    // Rounded down to a whole frame, in the same way as BASS_ChannelSetPosition does.
    const auto frame = std::int64_t(param / QWORD(ch->bytesPerFrame()));
    const HSYNC h = e.addSync(ch, frame, (type & BASS_SYNC_ONETIME) != 0, proc, user);
    setOk();
    return h;
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // An unknown sync gives the same error as an unknown channel.
    if (!e.removeSync(ch, sync))
        return fail<BOOL>(BASS_ERROR_HANDLE);
    setOk();
    return TRUE;
}

namespace {

BOOL readLevel(Channel* ch, float* levels, float length, DWORD flags) {
    if (!levels)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    if (ch->state() != int(BASS_ACTIVE_PLAYING))
        return fail<BOOL>(BASS_ERROR_NOPLAY);
    // Zero, negative and NaN lengths become 0.02, and longer ones are cut to 1.
    if (!(length > 0))
        length = 0.02f;
    if (length > 1.0f)
        length = 1.0f;
    float l = 0, r = 0;
    if (!ch->levels.read(length, (flags & BASS_LEVEL_RMS) != 0, (flags & BASS_LEVEL_VOLPAN) != 0, l, r)) {
        // When no levels can be read, the call still succeeds and reports silence.
        l = r = 0;
    }
    // The mono flag wins over the stereo flag and gives the louder side, not the average: 0.3 and
    // 0.5 give 0.5. Without it the caller's array needs room for two values if stereo is requested
    // or the channel has at least two channels.
    if (flags & BASS_LEVEL_MONO) {
        levels[0] = std::max(l, r);
    } else if ((flags & BASS_LEVEL_STEREO) || ch->chans() >= 2) {
        levels[0] = l;
        levels[1] = r;
    } else {
        levels[0] = l;
    }
    setOk();
    return TRUE;
}

} // namespace

BOOL BASS_ChannelGetLevelEx(DWORD handle, float* levels, float length, DWORD flags) {
    Channel* ch = lookup(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    return readLevel(ch, levels, length, flags);
}

BOOL BASS_Mixer_ChannelGetLevelEx(DWORD handle, float* levels, float length, DWORD flags) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // Only a channel attached to a mixer qualifies. This version holds the engine lock across the
    // mixer test and the reading, while BASS_ChannelGetLevelEx takes none.
    if (!ch->mixer)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    return readLevel(ch, levels, length, flags);
}

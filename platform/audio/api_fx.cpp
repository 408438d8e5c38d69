// Effects on channels: the peaking equaliser, the volume effect and the reverb.
#include "platform/audio/audio_error.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/engine.h"
#include "platform/audio/fx_factory.h"

using namespace sr::audioplat;

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<HFX>(BASS_ERROR_HANDLE);
    // The effect is built before it has a handle. A null result means that the factory has nothing
    // for this type, and the channel is left as it was.
    std::unique_ptr<Effect> fx = makeEffect(type, priority);
    if (!fx)
        return fail<HFX>(BASS_ERROR_ILLTYPE);
    // Ownership passes to the engine here, so from now on the effect is reached through the
    // returned handle; 0 means that it was not added.
    const HFX h = e.addEffect(ch, std::move(fx));
    if (!h)
        return fail<HFX>(BASS_ERROR_MEM);
    setOk();
    return h;
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    // The channel is passed along with the effect handle, and a refusal by the engine is reported
    // as a bad handle, just like an unknown channel.
    if (!e.removeEffect(ch, fx))
        return fail<BOOL>(BASS_ERROR_HANDLE);
    setOk();
    return TRUE;
}

BOOL BASS_FXSetParameters(HFX handle, const void* params) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Effect* fx = e.effect(handle);
    if (!fx)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (!params)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    // Only an untyped pointer is passed, without a size, so the caller's structure must match the
    // type the effect was made with. The effect returns 0 or the error code to report.
    const int rc = fx->setParameters(params);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_FXGetParameters(HFX handle, void* params) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    Effect* fx = e.effect(handle);
    if (!fx)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    if (!params)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    const int rc = fx->getParameters(params);
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

// Accepts either kind of handle. It is looked up as an effect first, which resets that one alone;
// otherwise it is taken as a channel, whose effects are reset together.
BOOL BASS_FXReset(DWORD handle) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    if (Effect* fx = e.effect(handle)) {
        fx->reset();
        setOk();
        return TRUE;
    }
    Channel* ch = e.channel(handle);
    if (!ch)
        return fail<BOOL>(BASS_ERROR_HANDLE);
    ch->resetEffects();
    setOk();
    return TRUE;
}

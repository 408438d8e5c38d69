// Library, option and device calls.
#include <algorithm>

#include "platform/audio/audio_error.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/device_catalog.h"
#include "platform/audio/engine.h"

using namespace sr::audioplat;

namespace {
// One byte per part: 0x02, 0x04, 0x11 and 0x00 read as 2, 4, 17 and 0.
constexpr DWORD kVersion = 0x02041100; // 2.4.17.0
}

DWORD BASS_GetVersion() {
    return kVersion;
}

int BASS_ErrorGetCode() {
    return lastError();
}

BOOL BASS_Init(int device, DWORD freq, DWORD, void*, const void*) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    // The rate is capped at 384000 while it is still unsigned. Cast first, a value such as
    // 0xFFFFFFFF would become a negative int and slip under the cap.
    const int rc = e.initDevice(device, int(std::min<DWORD>(freq, 384000)));
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

BOOL BASS_SetDevice(DWORD device) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    // The casts turn DWORD(-1) into -1, so values beyond the int range are refused here along with
    // indexes from kMaxDevices up. The next test then lets only an initialised device become
    // current.
    if (int(device) < 0 || int(device) >= Engine::kMaxDevices)
        return fail<BOOL>(BASS_ERROR_DEVICE);
    if (!e.device(int(device)))
        return fail<BOOL>(BASS_ERROR_INIT);
    e.setCurrentDevice(int(device));
    setOk();
    return TRUE;
}

DWORD BASS_GetDevice() {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    // fail returns 0, but 0 is the number of the silent device. Subtracting 1 wraps the unsigned
    // result to 0xFFFFFFFF, which no device uses.
    if (e.currentDevice() < 0)
        return fail<DWORD>(BASS_ERROR_INIT) - 1;
    setOk();
    return DWORD(e.currentDevice());
}

BOOL BASS_Free() {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    const int rc = e.currentDevice() < 0 ? BASS_ERROR_INIT : e.freeDevice(e.currentDevice());
    if (rc != 0)
        return fail<BOOL>(rc);
    setOk();
    return TRUE;
}

// Takes no engine lock, as each option is a single store. Out-of-range values are pulled to the
// nearest limit and still succeed: an update period of 0 is kept as 1, a buffer of 9000 as 5000.
// BASS_GetConfig returns the kept value.
BOOL BASS_SetConfig(DWORD option, DWORD value) {
    Engine& e = Engine::instance();
    switch (option) {
    case BASS_CONFIG_BUFFER:
        e.bufferMs.store(std::clamp<DWORD>(value, 10, 5000));
        break;
    case BASS_CONFIG_UPDATEPERIOD:
        e.updatePeriod.store(std::clamp<DWORD>(value, 1, 100));
        break;
    case BASS_CONFIG_GVOL_STREAM:
        e.globalStreamVolume.store(std::min<DWORD>(value, 10000));
        break;
    case BASS_CONFIG_DEV_NONSTOP:
        e.devicesNonstop.store(value ? 1 : 0);
        break;
    case BASS_CONFIG_NET_TIMEOUT:
        e.netTimeoutMs.store(std::clamp<DWORD>(value, 100, 60000));
        break;
    default:
        return fail<BOOL>(BASS_ERROR_ILLTYPE);
    }
    setOk();
    return TRUE;
}

DWORD BASS_GetConfig(DWORD option) {
    Engine& e = Engine::instance();
    // Success is recorded up front because the cases return directly; the default case then
    // overwrites it with its error.
    setOk();
    switch (option) {
    case BASS_CONFIG_BUFFER:
        return e.bufferMs.load();
    case BASS_CONFIG_UPDATEPERIOD:
        return e.updatePeriod.load();
    case BASS_CONFIG_GVOL_STREAM:
        return e.globalStreamVolume.load();
    case BASS_CONFIG_DEV_NONSTOP:
        return e.devicesNonstop.load();
    case BASS_CONFIG_NET_TIMEOUT:
        return e.netTimeoutMs.load();
    default:
        setError(BASS_ERROR_ILLTYPE);
        return DWORD(-1);
    }
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    if (!info)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    const auto& outs = DeviceCatalog::instance().outputs();
    if (device == 0) {
        info->name = "No sound";
        info->driver = "";
        info->flags = BASS_DEVICE_ENABLED | (e.device(0) ? BASS_DEVICE_INIT : 0);
        setOk();
        return TRUE;
    }
    // Catalogue entries are numbered from 1, after the silent device. With three outputs, 1 to 3
    // pass and read entries 0 to 2, while 4 fails.
    if (device > outs.size())
        return fail<BOOL>(BASS_ERROR_DEVICE);
    const DeviceEntry& d = outs[device - 1];
    // These pointers refer to the entry's own text: the caller must not free them, and they last
    // no longer than the entry does.
    info->name = d.name.c_str();
    info->driver = d.driver.c_str();
    info->flags = BASS_DEVICE_ENABLED | (d.isDefault ? BASS_DEVICE_DEFAULT : 0) |
                  (e.device(int(device)) ? BASS_DEVICE_INIT : 0);
    setOk();
    return TRUE;
}

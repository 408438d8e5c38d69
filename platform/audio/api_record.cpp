// Recording devices: PortAudio's inputs, or the fake capture device when hardware is off (tests).
#include <memory>

#include "platform/audio/audio_error.h"
#include "platform/audio/audio_testing.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/device_catalog.h"
#include "platform/audio/engine.h"
#include "platform/audio/record_stream.h"

using namespace sr::audioplat;

namespace {

// State shared by the recording calls. A device number is its position in recordList and also its
// index in initialised, which may be shorter than that list until a device is initialised.
struct RecordDevices {
    std::vector<bool> initialised;
    // Device that the calls without a device argument work on; -1 when none is selected.
    int current = -1;
    double fakeFrequency = 1000.0;
    double fakeAmplitude = 0.5;
    // Runs parallel to owner: entry i of both describes one recording, so entries must be added
    // and erased in pairs.
    std::vector<DWORD> channels; // recording channels, with the device each belongs to in owner
    std::vector<int> owner;
};

// The state is built on first use and then lasts for the rest of the program.
RecordDevices& records() {
    static RecordDevices r;
    return r;
}

// The recording list: hardware inputs, or one fake capture device when there is no hardware.
std::vector<DeviceEntry> recordList() {
    auto& catalog = DeviceCatalog::instance();
    std::vector<DeviceEntry> list = catalog.inputs();
    // The fake device goes after the catalogue's inputs, so their numbers do not shift.
    if (!catalog.hardwareEnabled())
        list.push_back(DeviceEntry{"Fake capture", "fake", -1, true, 44100, 2});
    return list;
}

} // namespace

namespace sr::audioplat::testing {
void setFakeCapture(double frequency, double amplitude) {
    records().fakeFrequency = frequency;
    records().fakeAmplitude = amplitude;
}
} // namespace sr::audioplat::testing

BOOL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    sr::sync::LockGuard lock(Engine::instance().mutex());
    if (!info)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    // The caller receives pointers into this list, so it has to outlive the call. The next call
    // replaces it, and pointers handed out earlier must not be used after that.
    static std::vector<DeviceEntry> list;
    list = recordList();
    if (device >= list.size())
        return fail<BOOL>(BASS_ERROR_DEVICE);
    RecordDevices& r = records();
    info->name = list[device].name.c_str();
    info->driver = list[device].driver.c_str();
    // The size test comes first because initialised is empty until the first BASS_RecordInit.
    const bool init = device < r.initialised.size() && r.initialised[device];
    info->flags = BASS_DEVICE_ENABLED | (list[device].isDefault ? BASS_DEVICE_DEFAULT : 0) |
                  (init ? BASS_DEVICE_INIT : 0);
    setOk();
    return TRUE;
}

BOOL BASS_RecordInit(int device) {
    sr::sync::LockGuard lock(Engine::instance().mutex());
    const auto list = recordList();
    // -1 asks for the default: the first entry marked so, or device 0 if none is. With an empty
    // list, 0 is then refused by the range check below.
    if (device == -1) {
        device = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].isDefault) {
                device = int(i);
                break;
            }
    }
    if (device < 0 || std::size_t(device) >= list.size())
        return fail<BOOL>(BASS_ERROR_DEVICE);
    RecordDevices& r = records();
    // Grows only, so the flags of devices initialised earlier survive when the list gets longer.
    if (r.initialised.size() < list.size())
        r.initialised.resize(list.size(), false);
    if (r.initialised[std::size_t(device)])
        return fail<BOOL>(BASS_ERROR_ALREADY);
    r.initialised[std::size_t(device)] = true;
    r.current = device;
    setOk();
    return TRUE;
}

BOOL BASS_RecordSetDevice(DWORD device) {
    sr::sync::LockGuard lock(Engine::instance().mutex());
    RecordDevices& r = records();
    // Before the first BASS_RecordInit the vector has size 0, so every number is refused here.
    if (device >= r.initialised.size() || !r.initialised[device])
        return fail<BOOL>(BASS_ERROR_INIT);
    r.current = int(device);
    setOk();
    return TRUE;
}

DWORD BASS_RecordGetDevice() {
    sr::sync::LockGuard lock(Engine::instance().mutex());
    if (records().current < 0)
        return fail<DWORD>(BASS_ERROR_INIT) - 1;
    setOk();
    return DWORD(records().current);
}

BOOL BASS_RecordGetInfo(BASS_RECORDINFO* info) {
    sr::sync::LockGuard lock(Engine::instance().mutex());
    RecordDevices& r = records();
    if (r.current < 0)
        return fail<BOOL>(BASS_ERROR_INIT);
    if (!info)
        return fail<BOOL>(BASS_ERROR_ILLPARAM);
    const auto list = recordList();
    if (std::size_t(r.current) >= list.size())
        return fail<BOOL>(BASS_ERROR_DEVICE);
    const DeviceEntry& d = list[std::size_t(r.current)];
    info->flags = 0;
    // The channel count sits in the top byte: 2 channels give 0x02000000. The cap at 255 keeps it
    // within those eight bits.
    info->formats = DWORD(std::min(d.maxChannels, 255)) << 24;
    info->inputs = 1;
    info->singlein = TRUE;
    info->freq = DWORD(d.defaultRate);
    setOk();
    return TRUE;
}

HRECORD BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc, void* user) {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    RecordDevices& r = records();
    if (r.current < 0)
        return fail<DWORD>(BASS_ERROR_INIT);
    const auto list = recordList();
    const DeviceEntry& d = list[std::size_t(r.current)];
    // A rate of 0 means the device's own default. The channel count has no such default: 0 is
    // refused below, as is anything above 8.
    if (freq == 0)
        freq = DWORD(d.defaultRate);
    if (chans == 0 || chans > 8 || freq > 384000)
        return fail<DWORD>(BASS_ERROR_FORMAT);
    constexpr DWORD kRecordPause = 0x8000;
    auto rec = std::make_unique<RecordStream>(int(freq), int(chans), flags & BASS_SAMPLE_FLOAT,
                                              r.fakeFrequency, r.fakeAmplitude);
    // Entries with a negative index, such as the fake device, skip the hardware. If opening fails,
    // rec is destroyed on return and nothing has been registered yet.
    if (d.portAudioIndex >= 0) {
        const int rc = rec->openHardware(d.portAudioIndex);
        if (rc != 0)
            return fail<DWORD>(rc);
    }
    rec->setCallback(proc, user);
    // The paused state is set before the engine receives the recording, so it is never registered
    // as running first.
    if (flags & kRecordPause)
        rec->setState(int(BASS_ACTIVE_PAUSED));
    const DWORD h = e.addChannel(std::move(rec));
    if (!h)
        return fail<DWORD>(BASS_ERROR_MEM);
    r.channels.push_back(h);
    r.owner.push_back(r.current);
    setOk();
    return h;
}

BOOL BASS_RecordFree() {
    Engine& e = Engine::instance();
    sr::sync::LockGuard lock(e.mutex());
    RecordDevices& r = records();
    if (r.current < 0 || std::size_t(r.current) >= r.initialised.size() ||
        !r.initialised[std::size_t(r.current)])
        return fail<BOOL>(BASS_ERROR_INIT);
    // Erasing moves the next entry into position i, so i advances only past entries that are kept.
    // With owners 0, 1, 0 and device 0 current, the first is erased, the 1 is stepped over and the
    // last is erased, leaving 1.
    for (std::size_t i = 0; i < r.channels.size();) {
        if (r.owner[i] == r.current) {
            // A recording may have been freed on its own before; its handle then finds no channel,
            // and only the entry is dropped.
            if (Channel* ch = e.channel(r.channels[i]))
                e.freeChannel(ch);
            r.channels.erase(r.channels.begin() + std::ptrdiff_t(i));
            r.owner.erase(r.owner.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    r.initialised[std::size_t(r.current)] = false;
    // No other device is chosen in its place: the caller must select or initialise one before
    // recording again.
    r.current = -1;
    setOk();
    return TRUE;
}

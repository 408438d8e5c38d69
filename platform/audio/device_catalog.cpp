/*
 * Probes the sound hardware through PortAudio once, on the first request for either list, and
 * serves both lists from memory afterwards. The environment or setHardwareEnabled() can rule the
 * probe out, but only until that first request, since build() reads the flag a single time.
 * Without a usable output the list still gets one null entry, so outputs() is not empty, while
 * inputs() may be.
 */
#include "platform/audio/device_catalog.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sr::audioplat {

namespace {
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
} // namespace

DeviceCatalog& DeviceCatalog::instance() {
    static DeviceCatalog catalog;
    return catalog;
}

DeviceCatalog::DeviceCatalog() {
    const char* off = std::getenv("STINGRACK_AUDIO_NO_HARDWARE");
    if (off && *off && *off != '0')
        m_hardware = false;
}

// A call after the lists are built is ignored without notice, so the flag keeps matching the way
// they were made.
void DeviceCatalog::setHardwareEnabled(bool on) {
    if (!m_built)
        m_hardware = on;
}

void DeviceCatalog::build() {
    m_built = true;
    if (m_hardware) {
        // Probing must not start a sound server or fill stderr with driver noise.
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        snd_lib_error_set_handler(quietAlsa);
        // The JACK client library writes straight to stderr while PortAudio probes for a server.
        std::fflush(stderr);
        // Descriptor 2 itself is redirected, since a library that writes to it directly bypasses
        // stdio. When either descriptor cannot be had, stderr stays as it was, and the one that
        // did open is still closed below.
        const int savedErr = ::dup(2);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (savedErr >= 0 && devNull >= 0)
            ::dup2(devNull, 2);
        const PaError paInit = Pa_Initialize();
        if (savedErr >= 0 && devNull >= 0)
            ::dup2(savedErr, 2);
        if (savedErr >= 0)
            ::close(savedErr);
        if (devNull >= 0)
            ::close(devNull);
        if (paInit == paNoError) {
            m_paReady = true;
            const int count = Pa_GetDeviceCount();
            const PaDeviceIndex defOut = Pa_GetDefaultOutputDevice();
            const PaDeviceIndex defIn = Pa_GetDefaultInputDevice();
            for (int i = 0; i < count; ++i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                if (!info)
                    continue;
                const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
                DeviceEntry e;
                e.name = info->name ? info->name : "";
                e.driver = api && api->name ? api->name : "";
                e.portAudioIndex = i;
                e.defaultRate = int(info->defaultSampleRate);
                e.onJack = api && api->type == paJACK;
                // A device with both directions yields two entries from the same record, which is
                // why isDefault and maxChannels are set again for each list.
                if (info->maxOutputChannels > 0) {
                    e.isDefault = i == defOut;
                    e.maxChannels = info->maxOutputChannels;
                    m_outputs.push_back(e);
                }
                if (info->maxInputChannels > 0) {
                    e.isDefault = i == defIn;
                    e.maxChannels = info->maxInputChannels;
                    m_inputs.push_back(e);
                }
            }
        }
    }
    if (m_outputs.empty())
        m_outputs.push_back(DeviceEntry{"Null output", "null", -1, true, 44100, 2});
}

const std::vector<DeviceEntry>& DeviceCatalog::outputs() {
    if (!m_built)
        build();
    return m_outputs;
}

const std::vector<DeviceEntry>& DeviceCatalog::inputs() {
    if (!m_built)
        build();
    return m_inputs;
}

} // namespace sr::audioplat

/*
 * Builds the one backend behind the MIDI functions when it is first asked for, and turns raw port
 * names into device names. backend() keeps what it made until selectLoopback drops it; the next
 * call then chooses again. The reference it returns can be used after the lock is released, so a
 * switch must wait until nothing uses the old backend.
 */
#include "platform/midi/midi_backend.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

#include "platform/sync/lock.h"

namespace sr::midiplat {
namespace {

sync::Mutex g_mutex;
std::unique_ptr<Backend> g_backend SR_GUARDED_BY(g_mutex);
bool g_loopback SR_GUARDED_BY(g_mutex) = false;

// Empty: both MIDI systems; "alsa", "jack" or "loopback" keep to one.
std::string chosenApi() {
    const char* env = std::getenv("STINGRACK_MIDI_BACKEND");
    return env ? std::string(env) : std::string();
}

std::atomic<int> g_bufferFailures{0};

} // namespace

// A failed exchange reloads n, so the loop tests the current count again and concurrent callers
// cannot take it below 0. After setBufferFailures(2), two calls return true and the third false.
bool takeBufferFailure() {
    int n = g_bufferFailures.load();
    while (n > 0)
        if (g_bufferFailures.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

void setBufferFailures(int count) {
    g_bufferFailures.store(count);
}

void selectLoopback(bool on) {
    sync::LockGuard lock(g_mutex);
    g_loopback = on;
    g_backend.reset();
}

Backend& backend() {
    sync::LockGuard lock(g_mutex);
    if (!g_backend) {
        const std::string api = chosenApi();
        if (g_loopback || api == "loopback")
            g_backend = makeLoopbackBackend();
        else if (api == "alsa" || api == "jack")
            g_backend = makeRtMidiBackend(api);
        else
            g_backend = makeMachineBackend();
    }
    return *g_backend;
}

std::string stableDeviceName(const std::string& portName) {
    std::string name = portName;
    // ALSA: "Client:Port 24:0" -> "Client:Port".
    auto sp = name.find_last_of(' ');
    if (sp != std::string::npos) {
        const std::string tail = name.substr(sp + 1);
        auto colon = tail.find(':');
        bool numbers = colon != std::string::npos && colon > 0 && colon + 1 < tail.size();
        for (std::size_t i = 0; numbers && i < tail.size(); ++i)
            if (i != colon && !std::isdigit(static_cast<unsigned char>(tail[i])))
                numbers = false;
        if (numbers)
            name.erase(sp);
    }
    constexpr std::size_t kMax = 31;
    if (name.size() > kMax) {
        // name[cut] is the first byte dropped. If it continues a character, the cut moves back to
        // that character's start: a two-byte one at bytes 30 and 31 moves it from 31 to 30.
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // keep whole UTF-8 characters
        name.erase(cut);
    }
    return name;
}

std::string jackDeviceName(const std::string& portName) {
    std::string name = portName;
    // "Pad-01:out" has its colon at 6 and loses three characters from 3, giving "Pad:out".
    const auto colon = name.find(':');
    // The server's suffix is "-" and two digits.
    if (colon != std::string::npos && colon >= 4 && name[colon - 3] == '-' &&
        std::isdigit(static_cast<unsigned char>(name[colon - 2])) &&
        std::isdigit(static_cast<unsigned char>(name[colon - 1])))
        name.erase(colon - 3, 3);
    return stableDeviceName(name);
}

std::size_t shortMessageLength(std::uint8_t status) {
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte: 0xC5 gives kind 0xC0, so 2.
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

} // namespace sr::midiplat

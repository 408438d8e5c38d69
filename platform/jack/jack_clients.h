#pragma once
// What the program's JACK clients share, the MIDI ports' and the audio output's alike: libjack is one per
// process, and its open of a client takes a lock that a close still under way may hold.
#include <jack/jack.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace sr::jackplat {

// Clients closed after their server shut them down, still closing, in the whole process. The audio layer
// is a shared library of its own: the default visibility makes its users and the program count into one.
[[gnu::visibility("default")]] inline std::atomic<int> closesUnderWay{0};

// Closes a client the server shut down on a thread of its own, then runs `then` (frees what the client's
// callbacks reached): libjack's close of such a client can wait for good on a lock one of the library's
// threads held when the server went, and no other thread of the program must wait with it. Its callbacks
// no longer come.
inline void closeShutDown(jack_client_t* client, std::function<void()> then = {}) {
    ++closesUnderWay;
    std::thread([client, then = std::move(then)] {
        jack_client_close(client);
        if (then)
            then();
        --closesUnderWay;
    }).detach();
}

// Whether a server may run for this user: its socket is in /dev/shm (jack_<server>_<uid>_0, or a folder
// jack-<uid> for the older server). Opening a client without a server starts a thread and opens the
// library's metadata database only to fail, which a look every few seconds would pay while no server runs.
inline bool serverMayRun() {
    if (std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr)
        return true;
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = name != nullptr && *name != '\0' ? name : "default";
    const std::string uid = std::to_string(geteuid());
    struct stat st {};
    return stat(("/dev/shm/jack_" + server + "_" + uid + "_0").c_str(), &st) == 0 ||
           (stat(("/dev/shm/jack-" + uid).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// A client named "Stingrack" (the server numbers a second one), never starting a server; null when no
// server answers or a close is under way (to be tried at the next look).
inline jack_client_t* openClient() {
    if (closesUnderWay.load() > 0 || !serverMayRun())
        return nullptr;
    // Without a server every look would print the library's complaint on stderr.
    static const bool silenced = [] {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        return true;
    }();
    (void)silenced;
    return jack_client_open("Stingrack", jack_options_t(JackNoStartServer), nullptr);
}

// Whether a server answers now: a client opens on it (and is closed again). No while a close of a client
// a server shut down is under way, whose server is gone.
inline bool serverAnswers() {
    jack_client_t* probe = openClient();
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

} // namespace sr::jackplat

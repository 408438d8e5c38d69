// An output device on a JACK server, on a client of the program's own with two ports joined to the device's
// first two playback ports. When the server shuts the client down, a watch closes it on a thread of its
// own and opens a new one once a server of that name answers again, joined to the ports of the first open,
// so that what plays is heard again without a restart.
//
// Thread contract: open() and stop() on the user-interface thread; the fill function on the server's
// thread of each client; lost(), losses() and rate() from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync/lock.h"

namespace sr::audioplat {

class JackOutput {
public:
    // Fills a period: `frames` interleaved stereo frames into `out`, on the server's thread.
    using Fill = void (*)(void* user, float* out, int frames);

    // `device`: the server's client whose playback ports the output joins ("system").
    JackOutput(std::string device, Fill fill, void* user);
    ~JackOutput();
    JackOutput(const JackOutput&) = delete;
    JackOutput& operator=(const JackOutput&) = delete;

    // A client on the server, its ports joined and the watch started. A BASS error code or 0.
    int open();
    // The server's rate, which the output keeps: a server back at another rate is not taken.
    int rate() const noexcept { return m_rate; }
    // Whether the server shut the client down and no new one plays yet.
    bool lost() const noexcept;
    // How often the server shut the output's client down.
    unsigned losses() const noexcept;
    // The client closed and the watch ended: no fill runs any more once it returns.
    void stop();

    // How long the watch waits between tries while the server is away.
    static constexpr int kRetryMs = 1000;

private:
    struct Client;
    struct Shared;

    // A client joined to m_peers; null when no server answers or it runs at another rate.
    Client* connect();
    void watch();

    const std::string m_device;
    const Fill m_fill;
    void* const m_user;
    int m_rate = 0;                   // set by open(), before the watch starts
    std::vector<std::string> m_peers; // the same
    std::shared_ptr<Shared> m_shared; // what the server's threads touch, kept by each client
    sync::Mutex m_mutex;              // the watch and stop()
    Client* m_client SR_GUARDED_BY(m_mutex) = nullptr;
    std::atomic<bool> m_quit{false};
    std::thread m_watch;
};

} // namespace sr::audioplat

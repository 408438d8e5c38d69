#include "platform/audio/jack_output.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <semaphore>
#include <utility>

#include "platform/audio/bass_api.h"
#include "platform/jack/jack_clients.h"

namespace sr::audioplat {

namespace {
// jackd's longest period; a longer one would be filled in parts.
constexpr int kMixFrames = 8192;
} // namespace

// What the server's threads of every client touch besides their own client. The output is lost while
// every client it published has been shut down: a client shut down before it was published counts too.
struct JackOutput::Shared {
    std::counting_semaphore<> wake{0}; // a client was shut down, or stop()
    std::atomic<unsigned> published{0};
    std::atomic<unsigned> shutDown{0};
};

// One client and its ports, freed only once closed, so that none of its callbacks outlives it.
struct JackOutput::Client {
    std::shared_ptr<Shared> shared;
    Fill fill;
    void* user;
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    std::vector<float> mix = std::vector<float>(std::size_t(kMixFrames) * 2);
    std::atomic<bool> gone{false};

    // The server's thread.
    static int process(jack_nframes_t frames, void* self) {
        auto* c = static_cast<Client*>(self);
        auto* left = static_cast<float*>(jack_port_get_buffer(c->ports[0], frames));
        auto* right = static_cast<float*>(jack_port_get_buffer(c->ports[1], frames));
        for (jack_nframes_t done = 0; done < frames;) {
            const int n = int(std::min<jack_nframes_t>(frames - done, kMixFrames));
            c->fill(c->user, c->mix.data(), n);
            for (int i = 0; i < n; ++i) {
                left[done + jack_nframes_t(i)] = c->mix[std::size_t(i) * 2];
                right[done + jack_nframes_t(i)] = c->mix[std::size_t(i) * 2 + 1];
            }
            done += jack_nframes_t(n);
        }
        return 0;
    }
    // The server's thread, once per client: the client may not be closed from here.
    static void shutdown(jack_status_t, const char*, void* self) {
        auto* c = static_cast<Client*>(self);
        c->gone.store(true);
        c->shared->shutDown.fetch_add(1);
        c->shared->wake.release();
    }
    // A client whose server runs is closed at once (no callback runs once that returns); one the server
    // shut down on a thread of its own.
    static void close(Client* c) {
        if (c->gone.load()) {
            jackplat::closeShutDown(c->client, [c] { delete c; });
            return;
        }
        jack_deactivate(c->client);
        jack_client_close(c->client);
        delete c;
    }
};

JackOutput::JackOutput(std::string device, Fill fill, void* user)
    : m_device(std::move(device)), m_fill(fill), m_user(user), m_shared(std::make_shared<Shared>()) {}

JackOutput::~JackOutput() {
    stop();
}

bool JackOutput::lost() const noexcept {
    return m_shared->shutDown.load() >= m_shared->published.load();
}

unsigned JackOutput::losses() const noexcept {
    return m_shared->shutDown.load();
}

JackOutput::Client* JackOutput::connect() {
    jack_client_t* jc = jackplat::openClient();
    if (!jc)
        return nullptr;
    // The graph's channels are converted to the rate of the first open.
    if (m_rate != 0 && int(jack_get_sample_rate(jc)) != m_rate) {
        jack_client_close(jc);
        return nullptr;
    }
    auto* c = new Client{m_shared, m_fill, m_user};
    c->client = jc;
    c->ports[0] = jack_port_register(jc, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    c->ports[1] = jack_port_register(jc, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!c->ports[0] || !c->ports[1] || jack_set_process_callback(jc, &Client::process, c) != 0) {
        jack_client_close(jc);
        delete c;
        return nullptr;
    }
    jack_on_info_shutdown(jc, &Client::shutdown, c);
    if (jack_activate(jc) != 0) {
        Client::close(c);
        return nullptr;
    }
    if (m_rate == 0) {
        m_rate = int(jack_get_sample_rate(jc));
        const std::string prefix = m_device + ":";
        if (const char** names = jack_get_ports(jc, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput)) {
            for (const char** n = names; *n && m_peers.size() < 2; ++n)
                if (std::string(*n).rfind(prefix, 0) == 0)
                    m_peers.emplace_back(*n);
            jack_free(names);
        }
    }
    for (std::size_t i = 0; i < m_peers.size(); ++i)
        jack_connect(jc, jack_port_name(c->ports[i]), m_peers[i].c_str());
    m_shared->published.fetch_add(1);
    return c;
}

int JackOutput::open() {
    Client* c = connect();
    if (!c)
        return BASS_ERROR_DRIVER;
    if (m_peers.empty()) { // the device has no playback port (any more)
        Client::close(c);
        return BASS_ERROR_DEVICE;
    }
    {
        sync::LockGuard lock(m_mutex);
        m_client = c;
    }
    m_watch = std::thread([this] { watch(); });
    return 0;
}

void JackOutput::watch() {
    while (!m_quit.load()) {
        m_shared->wake.acquire();
        Client* dead = nullptr;
        {
            sync::LockGuard lock(m_mutex);
            if (m_client && m_client->gone.load())
                dead = std::exchange(m_client, nullptr);
        }
        if (!dead)
            continue;
        Client::close(dead);
        // No open is tried while that close (or another client's of the program) is under way.
        while (!m_quit.load()) {
            if (Client* c = connect()) {
                sync::LockGuard lock(m_mutex);
                m_client = c;
                break;
            }
            (void)m_shared->wake.try_acquire_for(std::chrono::milliseconds(kRetryMs));
        }
    }
}

void JackOutput::stop() {
    m_quit.store(true);
    m_shared->wake.release();
    if (m_watch.joinable())
        m_watch.join();
    Client* c = nullptr;
    {
        sync::LockGuard lock(m_mutex);
        c = std::exchange(m_client, nullptr);
    }
    if (c)
        Client::close(c);
}

} // namespace sr::audioplat

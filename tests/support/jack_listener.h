#pragma once
// What reaches a test's JACK server from the program: a client of the test's own joined to the ports it
// is given (the program's output), counting the time in which sound arrives there, and asked which ports
// feed a port of the server. Header only; link libjack (sr_platform_jack).
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace sr::test {

class JackListener {
public:
    JackListener() = default;
    JackListener(const JackListener&) = delete;
    JackListener& operator=(const JackListener&) = delete;
    // Closed before its server goes: libjack's close of a client whose server went away can hang.
    ~JackListener() { stop(); }

    // Empty when it listens to `ports` (at most two) on the server `server`; otherwise why not.
    std::string start(const std::string& server, const std::vector<std::string>& ports) {
        m_client = jack_client_open("srlistener", jack_options_t(JackNoStartServer | JackServerName), nullptr,
                                    server.c_str());
        if (!m_client)
            return "no client on the server";
        for (int i = 0; i < 2; ++i)
            m_in[i] = jack_port_register(m_client, i == 0 ? "in_1" : "in_2", JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsInput, 0);
        m_rate = double(jack_get_sample_rate(m_client));
        if (!m_in[0] || !m_in[1] || jack_set_process_callback(m_client, &JackListener::process, this) != 0 ||
            jack_activate(m_client) != 0)
            return "the listener's ports could not be made";
        for (std::size_t i = 0; i < ports.size() && i < 2; ++i)
            if (jack_connect(m_client, ports[i].c_str(), jack_port_name(m_in[i])) != 0)
                return "the listener could not be joined to " + ports[i];
        return {};
    }
    void stop() {
        if (!m_client)
            return;
        jack_deactivate(m_client);
        jack_client_close(m_client);
        m_client = nullptr;
    }
    // The ports joined to the server's port `port` other than the listener's own.
    std::vector<std::string> feeding(const std::string& port) const {
        std::vector<std::string> out;
        jack_port_t* p = m_client ? jack_port_by_name(m_client, port.c_str()) : nullptr;
        if (const char** peers = p ? jack_port_get_all_connections(m_client, p) : nullptr) {
            for (const char** n = peers; *n; ++n)
                if (std::string(*n).rfind("srlistener", 0) != 0)
                    out.emplace_back(*n);
            jack_free(peers);
        }
        return out;
    }
    // How long sound (a peak above 0.1 on either side) has arrived so far.
    int soundingMs() const { return int(double(m_sounding.load()) * 1000.0 / m_rate); }

private:
    // The server's thread.
    static int process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<JackListener*>(self);
        float peak = 0;
        for (jack_port_t* port : me->m_in) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                peak = std::max(peak, std::abs(in[i]));
        }
        if (peak > 0.1f)
            me->m_sounding.fetch_add(frames);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_in[2] = {nullptr, nullptr};
    double m_rate = 48000;
    std::atomic<unsigned long long> m_sounding{0};
};

} // namespace sr::test

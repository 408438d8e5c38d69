// The JACK backend: the server's MIDI ports, each open port a client of its own. A port's client is
// deactivated before anything its cycle reads is freed, so no cycle runs into a port being closed. The
// device lists come from one client that is activated without a process callback: it has no thread in
// the server's cycle, and the server tells it when ports come, go or are renamed, so that an unchanged
// list is not read again from the server's port table.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/midi/midi_backend.h"

namespace sr::midiplat {
namespace {

void quiet(const char*) {}

// Whether a server may run for this user: its socket is in /dev/shm (jack_<server>_<uid>_0, or a folder
// jack-<uid> for the older server). Opening a client without a server starts a thread and opens the
// library's metadata database only to fail, which the device lists' look would pay every 2 s while idle.
bool serverMayRun() {
    if (std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr)
        return true;
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = name != nullptr && *name != '\0' ? name : "default";
    const std::string uid = std::to_string(geteuid());
    struct stat st {};
    return stat(("/dev/shm/jack_" + server + "_" + uid + "_0").c_str(), &st) == 0 ||
           (stat(("/dev/shm/jack-" + uid).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

jack_client_t* openClient() {
    if (!serverMayRun())
        return nullptr;
    // Without a server every look would print the library's complaint on stderr.
    static const bool silenced = [] {
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        return true;
    }();
    (void)silenced;
    return jack_client_open("Stingrack", jack_options_t(JackNoStartServer), nullptr);
}

// The client that lists the server's MIDI ports and tells whether a port is joined to one of ours. A
// server that went away is joined again at the next use.
class Lister {
public:
    ~Lister() { drop(); }
    // Full port names of the sources (`input`: what an input can join) or the destinations.
    std::vector<std::string> ports(bool input) {
        std::lock_guard lock(m_mutex);
        jack_client_t* c = client();
        if (!c)
            return {};
        Listing& l = m_listing[input ? 1 : 0];
        const unsigned now = m_changes.load();
        if (m_told && l.read && l.at == now)
            return l.names;
        l.names.clear();
        if (const char** names = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                                input ? JackPortIsOutput : JackPortIsInput)) {
            for (const char** n = names; *n; ++n)
                l.names.emplace_back(*n);
            jack_free(names);
        }
        l.read = true;
        l.at = now;
        return l.names;
    }
    // Whether the port of that name is there and joined to one of ours: a port that went away and came
    // back under its name is joined to nothing. The port found is kept for the next look (a search by
    // name walks the server's whole port table) until it is found unjoined.
    bool joined(const std::string& full) {
        std::lock_guard lock(m_mutex);
        jack_client_t* c = client();
        if (!c)
            return false;
        const jack_port_t*& port = m_found[full];
        const char* name = port ? jack_port_name(port) : nullptr;
        if (!name || full != name)
            port = jack_port_by_name(c, full.c_str());
        bool ours = false;
        if (const char** peers = port ? jack_port_get_all_connections(c, port) : nullptr) {
            for (const char** p = peers; *p && !ours; ++p)
                ours = jackDeviceName(*p).rfind("Stingrack:", 0) == 0;
            jack_free(peers);
        }
        if (!ours)
            m_found.erase(full);
        return ours;
    }

private:
    struct Listing {
        std::vector<std::string> names;
        bool read = false;
        unsigned at = 0;
    };

    jack_client_t* client() {
        if (m_gone.exchange(false))
            drop();
        if (!m_client) {
            m_client = openClient();
            if (m_client) {
                jack_on_shutdown(m_client, &Lister::shutdown, this);
                // Without the server's word on changes, every listing reads the table.
                m_told = jack_set_port_registration_callback(m_client, &Lister::registration, this) == 0 &&
                         jack_set_port_rename_callback(m_client, &Lister::renamed, this) == 0 &&
                         jack_activate(m_client) == 0;
            }
        }
        return m_client;
    }
    void drop() {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
        m_told = false;
        m_found.clear(); // a client's port handles
        m_listing[0].read = m_listing[1].read = false;
    }
    // The server's threads.
    static void shutdown(void* self) { static_cast<Lister*>(self)->m_gone.store(true); }
    static void registration(jack_port_id_t, int, void* self) { ++static_cast<Lister*>(self)->m_changes; }
    static void renamed(jack_port_id_t, const char*, const char*, void* self) {
        ++static_cast<Lister*>(self)->m_changes;
    }

    std::mutex m_mutex; // the user-interface thread and the output's first look
    jack_client_t* m_client = nullptr;
    bool m_told = false;
    Listing m_listing[2];
    std::map<std::string, const jack_port_t*> m_found;
    std::atomic<bool> m_gone{false};
    std::atomic<unsigned> m_changes{0};
};

// A client with one MIDI port, joined to a port of the server; closed (deactivated first) with it.
class Client {
public:
    ~Client() { close(); }
    // Opens the client with its port, the process callback `process(frames, self)`, and joins `peer`.
    bool open(bool input, const std::string& peer, JackProcessCallback process, void* self) {
        m_client = openClient();
        if (!m_client)
            return false;
        m_port = jack_port_register(m_client, input ? "Stingrack in" : "Stingrack out",
                                    JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!m_port || jack_set_process_callback(m_client, process, self) != 0 ||
            jack_activate(m_client) != 0)
            return false;
        const char* ours = jack_port_name(m_port);
        return input ? jack_connect(m_client, peer.c_str(), ours) == 0
                     : jack_connect(m_client, ours, peer.c_str()) == 0;
    }
    void close() {
        if (!m_client)
            return;
        jack_deactivate(m_client); // the cycle has left the process callback for good
        jack_client_close(m_client);
        m_client = nullptr;
        m_port = nullptr;
    }
    jack_port_t* port() const { return m_port; }

private:
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
};

class JackInput : public InputPort {
public:
    JackInput(InputSink* sink, std::string full, Lister& lister)
        : m_sink(sink), m_full(std::move(full)), m_lister(lister) {}
    ~JackInput() override { m_client.close(); }
    bool open() { return m_client.open(true, m_full, &JackInput::process, this); }
    bool connected() const override { return m_lister.joined(m_full); }

private:
    // The server's cycle.
    static int process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<JackInput*>(self);
        void* buffer = jack_port_get_buffer(me->m_client.port(), frames);
        const jack_nframes_t n = buffer ? jack_midi_get_event_count(buffer) : 0;
        for (jack_nframes_t i = 0; i < n; ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, buffer, i) != 0 || e.size == 0)
                continue;
            if (e.buffer[0] == 0xF0) {
                me->m_sink->onLong(e.buffer, e.size);
                continue;
            }
            std::uint32_t packed = e.buffer[0];
            if (e.size > 1)
                packed |= std::uint32_t(e.buffer[1]) << 8;
            if (e.size > 2)
                packed |= std::uint32_t(e.buffer[2]) << 16;
            me->m_sink->onShort(packed);
        }
        return 0;
    }

    InputSink* m_sink;
    std::string m_full;
    Lister& m_lister;
    Client m_client;
};

// A new connection carries data only from the cycle after the server switched its graph to it, and
// whatever the port sends before then is lost (the whole LED picture of a port just opened among it). So
// the cycle leaves what it is sent in the queue until the port is joined in the graph it runs on.
class JackOutput : public OutputPort {
public:
    JackOutput(std::string full, Lister& lister) : m_full(std::move(full)), m_lister(lister) {}
    ~JackOutput() override {
        m_client.close();
        if (m_queue)
            jack_ringbuffer_free(m_queue);
    }
    bool open() {
        m_queue = jack_ringbuffer_create(kQueueBytes);
        return m_queue && m_client.open(false, m_full, &JackOutput::process, this);
    }
    bool sendShort(std::uint32_t packed) override {
        if (jack_ringbuffer_write_space(m_queue) < sizeof packed)
            return true; // a peer that never takes its messages: the newest are dropped
        jack_ringbuffer_write(m_queue, reinterpret_cast<const char*>(&packed), sizeof packed);
        return true;
    }
    bool connected() const override { return m_lister.joined(m_full); }

private:
    static constexpr std::size_t kQueueBytes = 4096 * sizeof(std::uint32_t);

    // The server's cycle.
    static int process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<JackOutput*>(self);
        jack_port_t* port = me->m_client.port();
        void* buffer = jack_port_get_buffer(port, frames);
        if (!buffer)
            return 0;
        jack_midi_clear_buffer(buffer);
        if (jack_port_connected(port) == 0)
            return 0; // held until the connection is in the graph
        std::uint32_t packed;
        while (jack_ringbuffer_peek(me->m_queue, reinterpret_cast<char*>(&packed), sizeof packed) ==
               sizeof packed) {
            const jack_midi_data_t bytes[3] = {jack_midi_data_t(packed & 0xFF),
                                               jack_midi_data_t((packed >> 8) & 0xFF),
                                               jack_midi_data_t((packed >> 16) & 0xFF)};
            if (jack_midi_event_write(buffer, 0, bytes, shortMessageLength(bytes[0])) != 0)
                break; // the cycle's buffer is full: the rest in the next one, in order
            jack_ringbuffer_read_advance(me->m_queue, sizeof packed);
        }
        return 0;
    }

    std::string m_full;
    Lister& m_lister;
    jack_ringbuffer_t* m_queue = nullptr;
    Client m_client;
};

class JackBackend : public Backend {
public:
    std::vector<std::string> inputNames() override { return names(true); }
    std::vector<std::string> outputNames() override { return names(false); }
    std::unique_ptr<InputPort> openInput(std::size_t index, InputSink* sink) override {
        const std::vector<std::string> devices = list(true);
        if (index >= devices.size())
            return nullptr;
        auto in = std::make_unique<JackInput>(sink, devices[index], m_lister);
        return in->open() ? std::move(in) : nullptr;
    }
    std::unique_ptr<OutputPort> openOutput(std::size_t index) override {
        const std::vector<std::string> devices = list(false);
        if (index >= devices.size())
            return nullptr;
        auto out = std::make_unique<JackOutput>(devices[index], m_lister);
        return out->open() ? std::move(out) : nullptr;
    }

private:
    // The full names of the devices other than our own ports, in the server's order.
    std::vector<std::string> list(bool input) {
        std::vector<std::string> out;
        for (std::string& full : m_lister.ports(input))
            if (jackDeviceName(full).rfind("Stingrack:", 0) != 0)
                out.push_back(std::move(full));
        return out;
    }
    std::vector<std::string> names(bool input) {
        std::vector<std::string> out = list(input);
        for (std::string& n : out)
            n = jackDeviceName(n);
        return out;
    }

    Lister m_lister; // outlives every port
};

} // namespace

std::unique_ptr<Backend> makeJackBackend() {
    return std::make_unique<JackBackend>();
}

} // namespace sr::midiplat

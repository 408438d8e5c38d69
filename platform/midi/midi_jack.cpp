// The JACK backend: the server's MIDI ports, every open port on one client of the program's. A port
// leaves that client's cycle before anything the cycle reads is freed, so no cycle runs into a port being
// closed. The device lists come from another client that is activated without a process callback: it has no
// thread in the server's cycle, and the server tells it when ports come, go or are renamed, so that an
// unchanged list is not read again from the server's port table.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/jack/jack_clients.h"
#include "platform/midi/midi_backend.h"
#include "platform/sync/lock.h"

namespace sr::midiplat {
namespace {

// The client that lists the server's MIDI ports and tells whether a port is joined to one of ours. A
// server that went away is joined again at the next use.
class Lister {
public:
    ~Lister() { drop(); }
    // Full port names of the sources (`input`: what an input can join) or the destinations.
    std::vector<std::string> ports(bool input) {
        sync::LockGuard lock(m_mutex);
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
        sync::LockGuard lock(m_mutex);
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

    jack_client_t* client() SR_REQUIRES(m_mutex) {
        if (m_gone.load())
            drop();
        if (!m_client) {
            m_client = jackplat::openClient();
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
    void drop() SR_REQUIRES(m_mutex) {
        if (m_client && m_gone.exchange(false))
            jackplat::closeShutDown(m_client);
        else if (m_client)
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

    sync::Mutex m_mutex; // the user-interface thread and the output's first look
    jack_client_t* m_client SR_GUARDED_BY(m_mutex) = nullptr;
    bool m_told SR_GUARDED_BY(m_mutex) = false;
    Listing m_listing[2] SR_GUARDED_BY(m_mutex);
    std::map<std::string, const jack_port_t*> m_found SR_GUARDED_BY(m_mutex);
    std::atomic<bool> m_gone{false};
    std::atomic<unsigned> m_changes{0};
};

// The one client that carries every port the program opens, so the server wakes the program once a
// period however many ports are open. Its cycle walks a table of the ports; a port leaves the table, and
// the cycle that may still read the old table is seen out, before the port is unregistered and freed, so no
// cycle runs into a closed port. The client is deactivated and closed with its last port.
class Carrier {
public:
    // What the cycle does with one port.
    using Work = void (*)(void* self, jack_port_t* port, jack_nframes_t frames);

    // Null where no server answers.
    static std::shared_ptr<Carrier> open() {
        jack_client_t* client = jackplat::openClient();
        if (!client)
            return nullptr;
        std::shared_ptr<Carrier> carrier(new Carrier(client));
        jack_on_shutdown(client, &Carrier::shutdown, carrier.get());
        if (jack_set_process_callback(client, &Carrier::process, carrier.get()) != 0 ||
            jack_activate(client) != 0)
            return nullptr;
        return carrier;
    }
    Carrier(const Carrier&) = delete;
    Carrier& operator=(const Carrier&) = delete;
    ~Carrier() {
        if (m_gone.load()) {
            jackplat::closeShutDown(m_client); // no cycle runs without the server
        } else {
            jack_deactivate(m_client); // the cycle has left the process callback for good
            jack_client_close(m_client);
        }
        delete m_table.load();
    }
    // Whether the server shut the client down: a port opened from now on needs a new one.
    bool gone() const { return m_gone.load(); }

    // Registers a port, has the cycle run `work` on it and joins it to `peer`; null when it cannot.
    jack_port_t* add(bool input, const std::string& peer, Work work, void* self) {
        sync::LockGuard lock(m_mutex);
        const std::string name = freeName(input ? "Stingrack in" : "Stingrack out");
        jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port)
            return nullptr;
        auto* next = new Table(*m_table.load());
        next->push_back({port, work, self});
        publish(next);
        const char* ours = jack_port_name(port);
        if ((input ? jack_connect(m_client, peer.c_str(), ours)
                   : jack_connect(m_client, ours, peer.c_str())) == 0)
            return port;
        drop(port);
        return nullptr;
    }
    // Takes the port out of the cycle, then unregisters it; its `self` is not called again.
    void remove(jack_port_t* port) {
        sync::LockGuard lock(m_mutex);
        drop(port);
    }

private:
    struct Entry {
        jack_port_t* port;
        Work work;
        void* self;
    };
    using Table = std::vector<Entry>;

    explicit Carrier(jack_client_t* client) : m_client(client) {}

    // A port name the client does not hold yet ("Stingrack out", "Stingrack out 2", ...).
    std::string freeName(const std::string& base) const {
        const Table& now = *m_table.load();
        for (int n = 1;; ++n) {
            std::string name = n == 1 ? base : base + " " + std::to_string(n);
            bool taken = false;
            for (const Entry& e : now)
                taken = taken || name == jack_port_short_name(e.port);
            if (!taken)
                return name;
        }
    }
    void drop(jack_port_t* port) {
        auto* next = new Table;
        for (const Entry& e : *m_table.load())
            if (e.port != port)
                next->push_back(e);
        publish(next);
        if (!m_gone.load()) // the server took the ports of a client it shut down
            jack_port_unregister(m_client, port);
    }
    // Swaps the cycle's table. A cycle marks itself busy before it reads the table, so once it is seen
    // idle after the swap, every later cycle reads the new one and the old can go. The wait is a cycle's
    // few microseconds of work at most.
    void publish(Table* next) {
        Table* old = m_table.exchange(next);
        while (m_busy.load())
            std::this_thread::yield();
        delete old;
    }

    // The server's threads.
    static int process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<Carrier*>(self);
        me->m_busy.store(true);
        for (const Entry& e : *me->m_table.load())
            e.work(e.self, e.port, frames);
        me->m_busy.store(false);
        return 0;
    }
    static void shutdown(void* self) { static_cast<Carrier*>(self)->m_gone.store(true); }

    jack_client_t* m_client;
    sync::Mutex m_mutex; // the ports' openings and closings
    std::atomic<Table*> m_table{new Table};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_gone{false};
};

// A port of the carrier, joined to a port of the server; taken out of the cycle with it.
class Client {
public:
    ~Client() { close(); }
    bool open(const std::shared_ptr<Carrier>& carrier, bool input, const std::string& peer,
              Carrier::Work work, void* self) {
        if (!carrier)
            return false;
        m_port = carrier->add(input, peer, work, self);
        if (m_port)
            m_carrier = carrier;
        return m_port != nullptr;
    }
    // Whether the server shut the port's client down: the port is gone with it, whatever else is
    // joined to its peer (another port of the program on a new client).
    bool gone() const { return m_carrier && m_carrier->gone(); }
    void close() {
        if (m_port)
            m_carrier->remove(m_port);
        m_port = nullptr;
        m_carrier.reset(); // the last port's closes the client
    }

private:
    std::shared_ptr<Carrier> m_carrier;
    jack_port_t* m_port = nullptr;
};

class JackInput : public InputPort {
public:
    JackInput(InputSink* sink, std::string full, Lister& lister)
        : m_sink(sink), m_full(std::move(full)), m_lister(lister) {}
    ~JackInput() override { m_client.close(); }
    bool open(const std::shared_ptr<Carrier>& carrier) {
        return m_client.open(carrier, true, m_full, &JackInput::cycle, this);
    }
    bool connected() const override { return !m_client.gone() && m_lister.joined(m_full); }

private:
    // The server's cycle.
    static void cycle(void* self, jack_port_t* port, jack_nframes_t frames) {
        auto* me = static_cast<JackInput*>(self);
        void* buffer = jack_port_get_buffer(port, frames);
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
    bool open(const std::shared_ptr<Carrier>& carrier) {
        m_queue = jack_ringbuffer_create(kQueueBytes);
        return m_queue && m_client.open(carrier, false, m_full, &JackOutput::cycle, this);
    }
    bool sendShort(std::uint32_t packed) override {
        if (jack_ringbuffer_write_space(m_queue) < sizeof packed)
            return true; // a peer that never takes its messages: the newest are dropped
        jack_ringbuffer_write(m_queue, reinterpret_cast<const char*>(&packed), sizeof packed);
        return true;
    }
    bool connected() const override { return !m_client.gone() && m_lister.joined(m_full); }

private:
    static constexpr std::size_t kQueueBytes = 4096 * sizeof(std::uint32_t);

    // The server's cycle.
    static void cycle(void* self, jack_port_t* port, jack_nframes_t frames) {
        auto* me = static_cast<JackOutput*>(self);
        void* buffer = jack_port_get_buffer(port, frames);
        if (!buffer)
            return;
        jack_midi_clear_buffer(buffer);
        if (jack_port_connected(port) == 0)
            return; // held until the connection is in the graph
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
        return in->open(carrier()) ? std::move(in) : nullptr;
    }
    std::unique_ptr<OutputPort> openOutput(std::size_t index) override {
        const std::vector<std::string> devices = list(false);
        if (index >= devices.size())
            return nullptr;
        auto out = std::make_unique<JackOutput>(devices[index], m_lister);
        return out->open(carrier()) ? std::move(out) : nullptr;
    }

private:
    // The open ports' client, or a new one when there is none or its server went away.
    std::shared_ptr<Carrier> carrier() {
        std::shared_ptr<Carrier> c = m_carrier.lock();
        if (!c || c->gone()) {
            c = Carrier::open();
            m_carrier = c;
        }
        return c;
    }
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

    Lister m_lister;                  // outlives every port
    std::weak_ptr<Carrier> m_carrier; // held by the open ports
};

} // namespace

std::unique_ptr<Backend> makeJackBackend() {
    return std::make_unique<JackBackend>();
}

} // namespace sr::midiplat

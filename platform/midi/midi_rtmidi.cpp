// The RtMidi backend: the ALSA sequencer (or JACK), one RtMidi object per open port. The device lists are
// read through a probe opened for the listing and closed again (ALSA), or through a JACK client that is
// never activated, so that the server never wakes it (JACK). A port remembers the sequencer's full name of
// the device it joined, to tell whether that device is still there.
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/midi/midi_backend.h"

namespace sr::midiplat {
namespace {

// ALSA prints to stderr when the sequencer cannot be opened (a machine without sound hardware).
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceRtMidi(RtMidi& m) {
    m.setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
}

// A device as listed: its stable name and the sequencer's full port name.
struct Listed {
    std::string name, full;
};

// Tells whether a device is still there, by its full name (the backend outlives every port).
class Presence {
public:
    virtual ~Presence() = default;
    virtual bool present(const std::string& full, bool input) = 0;
};

class RtInput : public InputPort {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, InputSink* sink, std::string full, Presence& presence)
        : m_in(std::move(in)), m_sink(sink), m_full(std::move(full)), m_presence(presence) {
        m_in->setCallback(&RtInput::deliver, this);
    }
    ~RtInput() override {
        try {
            m_in->cancelCallback();
            m_in->closePort();
        } catch (...) {
        }
    }
    bool connected() const override { return m_presence.present(m_full, true); }

private:
    // RtMidi's input thread.
    static void deliver(double, std::vector<unsigned char>* message, void* self) {
        auto* me = static_cast<RtInput*>(self);
        if (!message || message->empty())
            return;
        const auto& m = *message;
        if (m[0] == 0xF0) {
            me->m_sink->onLong(m.data(), m.size());
            return;
        }
        std::uint32_t packed = m[0];
        if (m.size() > 1)
            packed |= std::uint32_t(m[1]) << 8;
        if (m.size() > 2)
            packed |= std::uint32_t(m[2]) << 16;
        me->m_sink->onShort(packed);
    }
    std::unique_ptr<RtMidiIn> m_in;
    InputSink* m_sink;
    std::string m_full;
    Presence& m_presence;
};

// Under JACK a new connection carries data only from the cycle after the server switched its graph to
// it, and whatever the port sends before then is lost (the whole LED picture of a port just opened among
// it). So a JACK output holds what it is sent until its device shows the connection, and a helper thread
// that looks for it every few milliseconds sends it then, in order.
class RtOutput : public OutputPort {
public:
    RtOutput(std::unique_ptr<RtMidiOut> out, std::string full, Presence& presence, bool waitForGraph)
        : m_out(std::move(out)), m_full(std::move(full)), m_presence(presence), m_live(!waitForGraph) {
        if (waitForGraph)
            m_watch = std::thread([this] { watchConnection(); });
    }
    ~RtOutput() override {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        if (m_watch.joinable())
            m_watch.join();
        try {
            m_out->closePort();
        } catch (...) {
        }
    }
    bool sendShort(std::uint32_t packed) override {
        std::lock_guard lock(m_mutex);
        if (!m_live) {
            if (m_held.size() < kMaxHeld)
                m_held.push_back(packed);
            return true;
        }
        return send(packed);
    }
    bool connected() const override { return m_presence.present(m_full, false); }

private:
    static constexpr std::size_t kMaxHeld = 4096;
    static constexpr auto kLook = std::chrono::milliseconds(2);
    static constexpr int kLooks = 2500; // 5 s: then what is held goes out as it would have

    bool send(std::uint32_t packed) {
        unsigned char bytes[3] = {static_cast<unsigned char>(packed & 0xFF),
                                  static_cast<unsigned char>((packed >> 8) & 0xFF),
                                  static_cast<unsigned char>((packed >> 16) & 0xFF)};
        try {
            m_out->sendMessage(bytes, shortMessageLength(bytes[0]));
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }
    void watchConnection() {
        std::unique_lock lock(m_mutex);
        for (int i = 0; i < kLooks && !m_closing; ++i) {
            lock.unlock();
            const bool joined = m_presence.present(m_full, false);
            lock.lock();
            if (joined || m_closing)
                break;
            m_wake.wait_for(lock, kLook, [this] { return m_closing; });
        }
        m_live = true;
        for (std::uint32_t m : m_held)
            send(m);
        m_held.clear();
    }

    std::unique_ptr<RtMidiOut> m_out;
    std::string m_full;
    Presence& m_presence;
    std::mutex m_mutex; // the sender and the watching thread
    std::condition_variable m_wake;
    bool m_live, m_closing = false;
    std::vector<std::uint32_t> m_held;
    std::thread m_watch;
};

// The JACK client that lists the server's MIDI ports. It registers no port and is never activated; a
// server that went away is joined again at the next use.
class JackLister {
public:
    ~JackLister() { drop(); }
    // Full port names of the sources (`input`: what an input can join) or the destinations.
    std::vector<std::string> ports(bool input) {
        std::vector<std::string> out;
        if (jack_client_t* c = client())
            if (const char** names = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                                    input ? JackPortIsOutput : JackPortIsInput)) {
                for (const char** n = names; *n; ++n)
                    out.emplace_back(*n);
                jack_free(names);
            }
        return out;
    }
    // Whether the port of that name is there and joined to one of ours: a port that went away and came
    // back under its name is joined to nothing. The port found is kept for the next look (a search by
    // name walks the server's whole port table, every 2 s for each open port) until it is found unjoined.
    bool joined(const std::string& full) {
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
    jack_client_t* client() {
        if (m_gone.exchange(false))
            drop();
        if (!m_client) {
            m_client = jack_client_open("Stingrack", jack_options_t(JackNoStartServer), nullptr);
            if (m_client)
                jack_on_shutdown(m_client, &JackLister::shutdown, this);
        }
        return m_client;
    }
    void drop() {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
        m_found.clear(); // a client's port handles
    }
    // The server's thread.
    static void shutdown(void* self) { static_cast<JackLister*>(self)->m_gone.store(true); }

    jack_client_t* m_client = nullptr;
    std::map<std::string, const jack_port_t*> m_found;
    std::atomic<bool> m_gone{false};
};

class RtBackend : public Backend, public Presence {
public:
    explicit RtBackend(RtMidi::Api api) : m_api(api) {
        static std::once_flag once;
        std::call_once(once, [] { snd_lib_error_set_handler(&silentAlsaError); });
    }
    std::vector<std::string> inputNames() override { return names(list(true)); }
    std::vector<std::string> outputNames() override { return names(list(false)); }
    std::unique_ptr<InputPort> openInput(std::size_t index, InputSink* sink) override {
        const std::vector<Listed> devices = list(true);
        if (index >= devices.size())
            return nullptr;
        auto in = make<RtMidiIn>();
        if (!in)
            return nullptr;
        try {
            const int at = position(*in, devices[index].full);
            if (at < 0)
                return nullptr;
            in->ignoreTypes(false, false, false);
            in->openPort(unsigned(at), "Stingrack in");
            return std::make_unique<RtInput>(std::move(in), sink, devices[index].full, *this);
        } catch (const RtMidiError&) {
            return nullptr;
        }
    }
    std::unique_ptr<OutputPort> openOutput(std::size_t index) override {
        const std::vector<Listed> devices = list(false);
        if (index >= devices.size())
            return nullptr;
        auto out = make<RtMidiOut>();
        if (!out)
            return nullptr;
        try {
            const int at = position(*out, devices[index].full);
            if (at < 0)
                return nullptr;
            out->openPort(unsigned(at), "Stingrack out");
            return std::make_unique<RtOutput>(std::move(out), devices[index].full, *this, jack());
        } catch (const RtMidiError&) {
            return nullptr;
        }
    }
    bool present(const std::string& full, bool input) override {
        if (jack()) {
            std::lock_guard lock(m_jackMutex);
            return m_jack.joined(full);
        }
        for (const Listed& d : list(input))
            if (d.full == full)
                return true; // the sequencer numbers a device that comes back anew
        return false;
    }

private:
    bool jack() const { return m_api == RtMidi::UNIX_JACK; }
    template <class T> std::unique_ptr<T> make() {
        try {
            auto m = std::make_unique<T>(m_api, "Stingrack");
            silenceRtMidi(*m);
            return m;
        } catch (const RtMidiError&) {
            return nullptr; // no sequencer (or no JACK server): no devices
        }
    }
    // The devices other than our own ports, in the sequencer's order.
    std::vector<Listed> list(bool input) {
        std::vector<std::string> full;
        if (jack()) {
            std::lock_guard lock(m_jackMutex);
            full = m_jack.ports(input);
        } else {
            // Opened for the listing only.
            if (input) {
                if (auto probe = make<RtMidiIn>())
                    full = portNames(*probe);
            } else if (auto probe = make<RtMidiOut>()) {
                full = portNames(*probe);
            }
        }
        std::vector<Listed> out;
        for (const std::string& raw : full) {
            const std::string name = jack() ? jackDeviceName(raw) : stableDeviceName(raw);
            if (name.rfind("Stingrack:", 0) != 0) // our own ports
                out.push_back({name, raw});
        }
        return out;
    }
    static std::vector<std::string> portNames(RtMidi& probe) {
        std::vector<std::string> out;
        try {
            for (unsigned i = 0, n = probe.getPortCount(); i < n; ++i)
                out.push_back(probe.getPortName(i));
        } catch (const RtMidiError&) {
        }
        return out;
    }
    static std::vector<std::string> names(const std::vector<Listed>& devices) {
        std::vector<std::string> out;
        out.reserve(devices.size());
        for (const Listed& d : devices)
            out.push_back(d.name);
        return out;
    }
    // Where the device of that full name stands in a port object's own list; -1 when it is gone.
    static int position(RtMidi& m, const std::string& full) {
        const unsigned n = m.getPortCount();
        for (unsigned i = 0; i < n; ++i)
            if (m.getPortName(i) == full)
                return int(i);
        return -1;
    }

    RtMidi::Api m_api;
    std::mutex m_jackMutex;
    JackLister m_jack;
};

} // namespace

std::unique_ptr<Backend> makeRtMidiBackend(const std::string& api) {
    return std::make_unique<RtBackend>(api == "jack" ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA);
}

} // namespace sr::midiplat

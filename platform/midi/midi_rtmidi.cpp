// The RtMidi backend on the ALSA sequencer, one RtMidi object per open port. The device lists are read
// through a probe opened for the listing and closed again. A port remembers the sequencer's full name of
// the device it joined, to tell whether that device is still there.
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <cstdarg>
#include <memory>
#include <mutex>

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
        // Closed with its callback in place: the close ends RtMidi's input thread, whereas its
        // cancelCallback clears the function before the flag its thread reads, which may then call null.
        try {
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

class RtOutput : public OutputPort {
public:
    RtOutput(std::unique_ptr<RtMidiOut> out, std::string full, Presence& presence)
        : m_out(std::move(out)), m_full(std::move(full)), m_presence(presence) {}
    ~RtOutput() override {
        try {
            m_out->closePort();
        } catch (...) {
        }
    }
    bool sendShort(std::uint32_t packed) override {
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
    bool connected() const override { return m_presence.present(m_full, false); }

private:
    std::unique_ptr<RtMidiOut> m_out;
    std::string m_full;
    Presence& m_presence;
};

class RtBackend : public Backend, public Presence {
public:
    RtBackend() {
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
            return std::make_unique<RtOutput>(std::move(out), devices[index].full, *this);
        } catch (const RtMidiError&) {
            return nullptr;
        }
    }
    bool present(const std::string& full, bool input) override {
        for (const Listed& d : list(input))
            if (d.full == full)
                return true; // the sequencer numbers a device that comes back anew
        return false;
    }

private:
    template <class T> std::unique_ptr<T> make() {
        // Without the sequencer's device node the library reads the ALSA configuration and throws on
        // every open, which the device lists' look every 2 s would pay for nothing.
        if (access("/dev/snd/seq", F_OK) != 0 && access("/dev/aloadSEQ", F_OK) != 0)
            return nullptr;
        try {
            auto m = std::make_unique<T>(RtMidi::LINUX_ALSA, "Stingrack");
            silenceRtMidi(*m);
            return m;
        } catch (const RtMidiError&) {
            return nullptr; // no sequencer: no devices
        }
    }
    // The devices other than our own ports, in the sequencer's order.
    std::vector<Listed> list(bool input) {
        std::vector<std::string> full;
        // Opened for the listing only.
        if (input) {
            if (auto probe = make<RtMidiIn>())
                full = portNames(*probe);
        } else if (auto probe = make<RtMidiOut>()) {
            full = portNames(*probe);
        }
        std::vector<Listed> out;
        for (const std::string& raw : full) {
            const std::string name = stableDeviceName(raw);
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
};

} // namespace

std::unique_ptr<Backend> makeRtMidiBackend(const std::string& api) {
    if (api == "jack")
        return makeJackBackend();
    return std::make_unique<RtBackend>();
}

namespace {

// The machine's controllers whichever MIDI system they are on: the ALSA sequencer's ports, then a running
// JACK server's MIDI ports (none while no server runs). A position past the sequencer's ports is one of
// the server's.
class BothBackends : public Backend {
public:
    std::vector<std::string> inputNames() override {
        return joined(m_alsa->inputNames(), m_jack->inputNames());
    }
    std::vector<std::string> outputNames() override {
        return joined(m_alsa->outputNames(), m_jack->outputNames());
    }
    std::unique_ptr<InputPort> openInput(std::size_t index, InputSink* sink) override {
        const std::size_t alsa = m_alsa->inputNames().size();
        return index < alsa ? m_alsa->openInput(index, sink) : m_jack->openInput(index - alsa, sink);
    }
    std::unique_ptr<OutputPort> openOutput(std::size_t index) override {
        const std::size_t alsa = m_alsa->outputNames().size();
        return index < alsa ? m_alsa->openOutput(index) : m_jack->openOutput(index - alsa);
    }

private:
    static std::vector<std::string> joined(std::vector<std::string> first,
                                           const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
    std::unique_ptr<Backend> m_alsa = std::make_unique<RtBackend>();
    std::unique_ptr<Backend> m_jack = makeJackBackend();
};

} // namespace

std::unique_ptr<Backend> makeMachineBackend() {
    return std::make_unique<BothBackends>();
}

} // namespace sr::midiplat

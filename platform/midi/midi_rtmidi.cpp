// The RtMidi backend: the ALSA sequencer (or JACK), one RtMidi object per open port and one probe per
// direction for the device lists.
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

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

class RtInput : public InputPort {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, InputSink* sink) : m_in(std::move(in)), m_sink(sink) {
        m_in->setCallback(&RtInput::deliver, this);
    }
    ~RtInput() override {
        try {
            m_in->cancelCallback();
            m_in->closePort();
        } catch (...) {
        }
    }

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
};

class RtOutput : public OutputPort {
public:
    explicit RtOutput(std::unique_ptr<RtMidiOut> out) : m_out(std::move(out)) {}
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

private:
    std::unique_ptr<RtMidiOut> m_out;
};

class RtBackend : public Backend {
public:
    explicit RtBackend(RtMidi::Api api) : m_api(api) {
        static std::once_flag once;
        std::call_once(once, [] { snd_lib_error_set_handler(&silentAlsaError); });
    }
    std::vector<std::string> inputNames() override {
        if (!m_probeIn)
            m_probeIn = make<RtMidiIn>();
        return names(m_probeIn.get());
    }
    std::vector<std::string> outputNames() override {
        if (!m_probeOut)
            m_probeOut = make<RtMidiOut>();
        return names(m_probeOut.get());
    }
    std::unique_ptr<InputPort> openInput(std::size_t index, InputSink* sink) override {
        auto in = make<RtMidiIn>();
        if (!in)
            return nullptr;
        try {
            if (index >= in->getPortCount())
                return nullptr;
            in->ignoreTypes(false, false, false);
            in->openPort(unsigned(index), "Stingrack in");
            return std::make_unique<RtInput>(std::move(in), sink);
        } catch (const RtMidiError&) {
            return nullptr;
        }
    }
    std::unique_ptr<OutputPort> openOutput(std::size_t index) override {
        auto out = make<RtMidiOut>();
        if (!out)
            return nullptr;
        try {
            if (index >= out->getPortCount())
                return nullptr;
            out->openPort(unsigned(index), "Stingrack out");
            return std::make_unique<RtOutput>(std::move(out));
        } catch (const RtMidiError&) {
            return nullptr;
        }
    }

private:
    template <class T> std::unique_ptr<T> make() {
        try {
            auto m = std::make_unique<T>(m_api, "Stingrack");
            silenceRtMidi(*m);
            return m;
        } catch (const RtMidiError&) {
            return nullptr; // no sequencer (or no JACK server): no devices
        }
    }
    static std::vector<std::string> names(RtMidi* probe) {
        std::vector<std::string> out;
        if (!probe)
            return out;
        try {
            const unsigned n = probe->getPortCount();
            for (unsigned i = 0; i < n; ++i) {
                const std::string raw = probe->getPortName(i);
                if (raw.rfind("Stingrack:", 0) == 0)
                    continue; // our own ports
                out.push_back(stableDeviceName(raw));
            }
        } catch (const RtMidiError&) {
        }
        return out;
    }

    RtMidi::Api m_api;
    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
};

} // namespace

std::unique_ptr<Backend> makeRtMidiBackend(const std::string& api) {
    return std::make_unique<RtBackend>(api == "jack" ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA);
}

} // namespace sr::midiplat

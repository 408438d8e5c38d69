/*
 * Simulates MIDI devices inside the process, so that tests can plug them in and out, feed inputs
 * and read back what was sent to outputs. Test functions and ports meet in one registry keyed by
 * device name. Inject calls the sinks of the open inputs on the caller's thread, while an output's
 * sendShort appends to a list that Sent and TakeSent read. The registry's three locks are taken
 * one after another, never nested. A device must be added before the backend can list or open it.
 */
#include "platform/midi/midi_loopback.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/midi/midi_backend.h"
#include "platform/sync/lock.h"

namespace sr::midiplat {
void selectLoopback(bool on); // midi_backend.cpp
}

namespace sr::midiplat::testing {
namespace {

struct Device {
    std::string name;
    bool input = false, output = false;
};

// Inputs and outputs have their own locks, so that a test's producer thread and the program's sends
// share nothing.
struct Registry {
    sync::Mutex devicesMutex;
    std::vector<Device> devices SR_GUARDED_BY(devicesMutex);
    // A set, so asking twice for the same name before an open still fails only one open.
    std::set<std::string> failNext SR_GUARDED_BY(devicesMutex);

    sync::Mutex inputsMutex;
    // A multimap, because one name can be open several times and each sink then gets the injected
    // message.
    std::multimap<std::string, midiplat::InputSink*> openInputs SR_GUARDED_BY(inputsMutex);

    sync::Mutex outputsMutex;
    std::map<std::string, std::vector<std::uint32_t>> sent SR_GUARDED_BY(outputsMutex);
    std::multimap<std::string, const void*> openOutputs SR_GUARDED_BY(outputsMutex);
    // Makes sendShort fail while the name is unplugged; adding the output again clears it, unlike
    // the count in removals.
    std::set<std::string> goneOutputs SR_GUARDED_BY(outputsMutex);
    std::map<std::string, int> removals SR_GUARDED_BY(outputsMutex); // how often each name was unplugged
};

// Never destroyed: ports still open at exit (the MIDI functions' own table goes later) detach from it.
Registry& reg() {
    static Registry* r = new Registry;
    return *r;
}

// A name already listed keeps its position and gains directions: AddInput followed by AddOutput
// gives one device with both. Adding cannot take a direction away.
void add(const std::string& name, bool in, bool out) {
    auto& r = reg();
    {
        sync::LockGuard lock(r.devicesMutex);
        auto it =
            std::find_if(r.devices.begin(), r.devices.end(), [&](const Device& d) { return d.name == name; });
        if (it == r.devices.end())
            r.devices.push_back({name, in, out});
        else {
            it->input |= in;
            it->output |= out;
        }
    }
    if (out) {
        sync::LockGuard lock(r.outputsMutex);
        r.goneOutputs.erase(name);
    }
}

class LoopInput : public midiplat::InputPort {
public:
    LoopInput(std::string name, midiplat::InputSink* sink) : m_name(std::move(name)), m_sink(sink) {
        sync::LockGuard lock(reg().inputsMutex);
        reg().openInputs.emplace(m_name, m_sink);
    }
    ~LoopInput() override { detach(m_name, m_sink); }
    // Remove and Reset erase the entry, and adding the device again does not restore it, so the
    // port has to be opened anew.
    bool connected() const override {
        sync::LockGuard lock(reg().inputsMutex);
        auto range = reg().openInputs.equal_range(m_name);
        return std::any_of(range.first, range.second, [&](const auto& e) { return e.second == m_sink; });
    }
    // Erases one entry only, leaving other ports open under the name. Finding none is normal after
    // Remove or Reset. Waiting for inputsMutex also lets a running Inject finish, so a port's
    // destructor returns only once its sink is out of use there.
    static void detach(const std::string& name, midiplat::InputSink* sink) {
        sync::LockGuard lock(reg().inputsMutex);
        auto range = reg().openInputs.equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == sink) {
                reg().openInputs.erase(it);
                return;
            }
    }

private:
    std::string m_name;
    midiplat::InputSink* m_sink;
};

class LoopOutput : public midiplat::OutputPort {
public:
    explicit LoopOutput(std::string name) : m_name(std::move(name)) {
        sync::LockGuard lock(reg().outputsMutex);
        reg().openOutputs.emplace(m_name, this);
        // The count at opening marks which plugging-in this port belongs to. Opened at 0, it sees
        // 1 after Remove and still 1 after AddOutput, so it stays disconnected, while a port
        // opened then stores 1 and is connected.
        m_removals = reg().removals[m_name];
    }
    bool connected() const override {
        sync::LockGuard lock(reg().outputsMutex);
        return reg().removals[m_name] == m_removals;
    }
    ~LoopOutput() override {
        sync::LockGuard lock(reg().outputsMutex);
        auto range = reg().openOutputs.equal_range(m_name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == this) {
                reg().openOutputs.erase(it);
                break;
            }
    }
    bool sendShort(std::uint32_t packed) override {
        sync::LockGuard lock(reg().outputsMutex);
        if (reg().goneOutputs.count(m_name))
            return false;
        // Kept under the name rather than the port, so a test can still read the messages after
        // the port is closed.
        reg().sent[m_name].push_back(packed);
        return true;
    }

private:
    std::string m_name;
    int m_removals = 0;
};

class LoopBackend : public midiplat::Backend {
public:
    std::vector<std::string> inputNames() override { return names(true); }
    std::vector<std::string> outputNames() override { return names(false); }
    std::unique_ptr<midiplat::InputPort> openInput(std::size_t index, midiplat::InputSink* sink) override {
        std::string name;
        if (!take(index, true, name))
            return nullptr;
        return std::make_unique<LoopInput>(name, sink);
    }
    std::unique_ptr<midiplat::OutputPort> openOutput(std::size_t index) override {
        std::string name;
        if (!take(index, false, name))
            return nullptr;
        return std::make_unique<LoopOutput>(name);
    }

private:
    static std::vector<std::string> names(bool input) {
        sync::LockGuard lock(reg().devicesMutex);
        std::vector<std::string> out;
        for (const auto& d : reg().devices)
            if (input ? d.input : d.output)
                out.push_back(d.name);
        return out;
    }
    // Turns a position in the filtered list into a name. names() locks devicesMutex itself, so the
    // lock here is taken only after it returns.
    static bool take(std::size_t index, bool input, std::string& name) {
        auto list = names(input);
        if (index >= list.size())
            return false;
        name = list[index];
        sync::LockGuard lock(reg().devicesMutex);
        // Erasing uses up a FailNextOpen request: 1 erased makes this open fail, and the next one
        // finds 0 and succeeds.
        return reg().failNext.erase(name) == 0;
    }
};

} // namespace

void UseLoopbackBackend(bool on) {
    midiplat::selectLoopback(on);
}

void AddInput(const std::string& name) {
    add(name, true, false);
}
void AddOutput(const std::string& name) {
    add(name, false, true);
}
void AddDevice(const std::string& name) {
    add(name, true, true);
}

// Unplugs both directions. Open port objects live on: inputs lose their sink entry, and outputs
// see the raised count and refuse to send.
void Remove(const std::string& name) {
    auto& r = reg();
    {
        sync::LockGuard lock(r.devicesMutex);
        r.devices.erase(std::remove_if(r.devices.begin(), r.devices.end(),
                                       [&](const Device& d) { return d.name == name; }),
                        r.devices.end());
    }
    {
        sync::LockGuard lock(r.inputsMutex);
        r.openInputs.erase(name);
    }
    sync::LockGuard lock(r.outputsMutex);
    r.goneOutputs.insert(name);
    ++r.removals[name];
}

// Leaves openOutputs, from which live ports erase themselves, and removals, so an output unplugged
// before the reset still reports disconnected. Open inputs are detached and must be opened again.
void Reset() {
    auto& r = reg();
    {
        sync::LockGuard lock(r.devicesMutex);
        r.devices.clear();
        r.failNext.clear();
    }
    {
        sync::LockGuard lock(r.inputsMutex);
        r.openInputs.clear();
    }
    sync::LockGuard lock(r.outputsMutex);
    r.sent.clear();
    r.goneOutputs.clear();
}

// The sinks run with inputsMutex held, so a callback must not open, close or inject into an input
// here.
bool Inject(const std::string& inputName, std::uint32_t packed) {
    sync::LockGuard lock(reg().inputsMutex);
    auto range = reg().openInputs.equal_range(inputName);
    bool any = false;
    for (auto it = range.first; it != range.second; ++it) {
        // The call stands left of the "or" so that each sink gets the message even after an
        // earlier one accepted it.
        any = it->second->onShort(packed) || any;
    }
    return any;
}

bool InjectLong(const std::string& inputName, const std::vector<std::uint8_t>& bytes) {
    sync::LockGuard lock(reg().inputsMutex);
    auto range = reg().openInputs.equal_range(inputName);
    bool any = false;
    for (auto it = range.first; it != range.second; ++it) {
        any = it->second->onLong(bytes.data(), bytes.size()) || any;
    }
    return any;
}

// Turns false on Remove, even while the port object still exists.
bool InputOpen(const std::string& inputName) {
    sync::LockGuard lock(reg().inputsMutex);
    return reg().openInputs.count(inputName) > 0;
}

std::vector<std::uint32_t> Sent(const std::string& outputName) {
    sync::LockGuard lock(reg().outputsMutex);
    auto it = reg().sent.find(outputName);
    return it == reg().sent.end() ? std::vector<std::uint32_t>{} : it->second;
}

// Unlike Sent, empties the record, so the next call returns only messages sent since this one.
std::vector<std::uint32_t> TakeSent(const std::string& outputName) {
    sync::LockGuard lock(reg().outputsMutex);
    auto it = reg().sent.find(outputName);
    if (it == reg().sent.end())
        return {};
    auto out = std::move(it->second);
    reg().sent.erase(it);
    return out;
}

// Stays true after Remove until the port object is destroyed, because only its destructor erases
// the entry.
bool OutputOpen(const std::string& outputName) {
    sync::LockGuard lock(reg().outputsMutex);
    return reg().openOutputs.count(outputName) > 0;
}

// Replaces any count still pending instead of adding to it, and applies to whichever input
// prepares a buffer next.
void FailNextBufferPreparations(int count) {
    midiplat::setBufferFailures(count);
}

// The request waits for the next open of that name, input or output, or until Reset clears it.
void FailNextOpen(const std::string& name) {
    sync::LockGuard lock(reg().devicesMutex);
    reg().failNext.insert(name);
}

} // namespace sr::midiplat::testing

namespace sr::midiplat {
std::unique_ptr<Backend> makeLoopbackBackend() {
    return std::make_unique<testing::LoopBackend>();
}
} // namespace sr::midiplat

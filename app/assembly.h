#pragma once
// The one place where the player is put together: every interface a subsystem calls upward is bound
// here, once, to its real implementation.
//
// Thread contract: user-interface thread only; the application object must exist.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/installed.h"

namespace sr::config {
class SaveHooks;
}

namespace sr::app {

// What one assembly built: the subsystems' state objects and the implementations it handed to them (the
// grid's links with the MIDI context of this assembly, the engine's links, the error report host …).
// Each wiring file makes its parts here instead of keeping them in statics, so a new assembly binds new
// parts. main (or a test) makes one for the run and never destroys it: windows torn down at exit may
// still reach what it holds.
class Assembly {
public:
    Assembly() = default;
    Assembly(const Assembly&) = delete;
    Assembly& operator=(const Assembly&) = delete;
    ~Assembly() {
        while (!m_parts.empty())
            m_parts.pop_back(); // last made first: a part may hold one made before it
    }

    // A new part, owned by the assembly.
    template <class T, class... Args> T& make(Args&&... args) {
        auto held = std::make_unique<Held<T>>(std::forward<Args>(args)...);
        T& part = held->value;
        m_parts.push_back(std::move(held));
        return part;
    }

    // The assembly's one part of type T, made now (what more than one wiring file, or a test of the
    // assembled program, reaches after the binding).
    template <class T, class... Args> T& makeOne(Args&&... args) {
        T& part = make<T>(std::forward<Args>(args)...);
        m_ones[std::type_index(typeid(T))] = &part;
        return part;
    }
    // The one part of type T: made at the first call where T can be made from nothing; otherwise one
    // makeOne did not make ends the program naming T, as a missing interface does.
    template <class T> T& one() {
        const auto at = m_ones.find(std::type_index(typeid(T)));
        if (at != m_ones.end())
            return *static_cast<T*>(at->second);
        if constexpr (std::is_default_constructible_v<T>)
            return makeOne<T>();
        else
            NoInstalledState(typeid(T).name());
    }

private:
    struct Part {
        virtual ~Part() = default;
    };
    template <class T> struct Held final : Part {
        template <class... Args> explicit Held(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    std::vector<std::unique_ptr<Part>> m_parts;
    std::unordered_map<std::type_index, void*> m_ones;
};

// Builds the player into `player` and binds everything to it; call once before the start-up sequence.
// `leaveOut` names a state object to leave uninstalled (see InstallProgramState): the assembly test's
// only use.
void AssemblePlayer(Assembly& player, std::string_view leaveOut = {});

// What the settings save reads of the main window, made by AssemblePlayer and handed to each save (the
// main window's close, the settings dialog's, the backup's).
config::SaveHooks& SaveHooksOf(Assembly& player);

// Ends what the assembly bound that must go before the application object (the error report host, the
// backup commands and their windows).
void DisassemblePlayer(Assembly& player);

// The members of the program's interfaces that are unbound (still the value they hold before the
// program binds them, or not set at all), as "Table.member", `player`'s own among them, with the links of
// the state objects `player` built and hands in. Empty after AssemblePlayer and start-up.
std::vector<std::string> UnboundInterfaces(Assembly& player);

// Every member UnboundInterfaces looks at, as "Table.member"; "State.<Name>" for each state object
// installed, "Handed.<Name>" for each the assembly hands in instead.
std::vector<std::string> CheckedInterfaces(Assembly& player);

} // namespace sr::app

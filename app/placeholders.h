#pragma once
// Explicit placeholders for what a window not built yet would do. Each binds one interface member to
// a stand-in that does nothing visible and answers the empty value, and registers its name
// ("window: member"), so that the assembly's test lists them against the README.
//
// Thread contract: user-interface thread only.
#include <functional>
#include <string>
#include <vector>

namespace sr::app {

// Records one placeholder name (kept once).
void RegisterPlaceholder(const std::string& name);
// Every placeholder registered, in registration order.
const std::vector<std::string>& PlaceholderNames();

template <class R, class... A> void BindPlaceholder(std::function<R(A...)>& member, const std::string& name) {
    RegisterPlaceholder(name);
    member = [](A...) -> R {
        if constexpr (!std::is_void_v<R>)
            return R{};
    };
}

} // namespace sr::app

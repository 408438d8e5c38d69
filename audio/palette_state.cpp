#include "audio/palette_state.h"

#include <deque>

#include "core/error_trap.h"

namespace sr {
namespace {

int g_openDepth = 0;

std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

}  // namespace

bool PaletteOpening() { return g_openDepth > 0; }

bool RunOrDefer(std::function<void()> action) {
    if (!action) return true;
    if (PaletteOpening()) {
        queue().push_back(std::move(action));
        return false;
    }
    action();
    return true;
}

PaletteOpenScope::PaletteOpenScope() { ++g_openDepth; }

PaletteOpenScope::~PaletteOpenScope() {
    if (--g_openDepth > 0) return;
    // A queued command may open a palette itself; what it queues then runs after it, in order.
    while (!queue().empty() && g_openDepth == 0) {
        auto action = std::move(queue().front());
        queue().pop_front();
        try {
            action();
        } catch (...) {
            ErrorTrap("modMain.OpenFile");
        }
    }
}

std::size_t DeferredPaletteCommands() { return queue().size(); }

}  // namespace sr

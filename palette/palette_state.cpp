#include "palette/palette_state.h"

#include <deque>

#include "core/error_trap.h"

namespace sr::palette {
namespace {

int g_openDepth = 0;
int g_paletteDepth = 0;

std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

} // namespace

bool PaletteOpening() {
    return g_openDepth > 0;
}
bool PaletteFileOpening() {
    return g_paletteDepth > 0;
}

bool RunOrDefer(std::function<void()> action) {
    if (!action)
        return true;
    if (PaletteOpening()) {
        queue().push_back(std::move(action));
        return false;
    }
    action();
    return true;
}

PaletteOpenScope::PaletteOpenScope(bool palette) : m_palette(palette) {
    ++g_openDepth;
    if (m_palette)
        ++g_paletteDepth;
}

PaletteOpenScope::~PaletteOpenScope() {
    if (m_palette)
        --g_paletteDepth;
    if (--g_openDepth > 0)
        return;
    // A queued command may open a palette itself; what it queues then runs after it, in order.
    while (!queue().empty() && g_openDepth == 0) {
        auto action = std::move(queue().front());
        queue().pop_front();
        Trap("modMain.OpenFile", [&] { action(); });
    }
}

std::size_t DeferredPaletteCommands() {
    return queue().size();
}

} // namespace sr::palette

/*
 * Counts nested palette opens in the shared state: PaletteOpenScope raises and lowers the depth,
 * RunOrDefer queues commands while it is above zero, and the outermost scope's destructor runs
 * them.
 */
#include "palette/palette_state.h"

#include "core/error_trap.h"
#include "palette/palette_links.h"

namespace sr::palette {
bool PaletteOpening(const PaletteFileState& files) {
    return files.openDepth > 0;
}
bool PaletteFileOpening(const PaletteFileState& files) {
    return files.paletteOpenDepth > 0;
}

bool RunOrDefer(PaletteFileState& files, std::function<void()> action) {
    if (!action)
        return true;
    if (PaletteOpening(files)) {
        files.deferred.push_back(std::move(action));
        return false;
    }
    action();
    return true;
}

PaletteOpenScope::PaletteOpenScope(PaletteFileState& files, bool palette)
    : m_palette(palette), m_state(files) {
    ++m_state.openDepth;
    if (m_palette)
        ++m_state.paletteOpenDepth;
}

PaletteOpenScope::~PaletteOpenScope() {
    if (m_palette)
        --m_state.paletteOpenDepth;
    if (--m_state.openDepth > 0)
        return;
    // A queued command may open a palette itself; what it queues then runs after it, in order.
    auto& queue = m_state.deferred;
    while (!queue.empty() && m_state.openDepth == 0) {
        // The command leaves the queue before it runs: if it opens a palette, the inner scope's
        // destructor empties the same queue, and an entry still at the front would run a second
        // time.
        auto action = std::move(queue.front());
        queue.pop_front();
        Trap("PaletteOpenScope::~PaletteOpenScope (palette/palette_state.cpp)", [&] { action(); });
    }
}

std::size_t DeferredPaletteCommands(const PaletteFileState& files) {
    return files.deferred.size();
}

} // namespace sr::palette

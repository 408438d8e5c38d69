/*
 * Sends a slot's trace line to the console through the engine's links; 01:00:00.250 is written as
 * 3600.25 before the text.
 */
#include "audio/engine_links.h"

#include <QTime>

#include "core/vb_convert.h"

namespace sr::audio {

void TraceSlot(const EngineShared& engine, const char* what, int slot) {
    if (engine.links == nullptr)
        return;
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    engine.links->ConsoleTrace(FormatFixed(seconds, 2) + what + std::to_string(slot));
}

} // namespace sr::audio

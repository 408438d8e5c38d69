#pragma once
// Late render periods (an output that ran dry): the audio layer counts them; this watch logs the first
// of each minute to Error.log, shows the status icon's audio warning while the count grows, and tells
// its caller when it grew, for the console.
//
// Thread contract: user-interface thread only.
#include <cstdint>

namespace sr::audio {

// What the watch remembers between checks: the count it last saw and when it last logged. The refresh
// tick's state holds the program's one.
struct LatePeriodWatch {
    std::uint64_t seen = 0;
    std::int64_t lastLogMs = 0;
    bool logged = false;
};
// `nowMs` on the program's monotonic clock. True when the count grew since the last call; `count`
// receives the count.
bool CheckLatePeriods(LatePeriodWatch& w, std::int64_t nowMs, std::uint64_t* count);

} // namespace sr::audio

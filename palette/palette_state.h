#pragma once
// Module-wide state of the palette files, and the guard that holds back palette commands while a
// palette opens. Opening pumps window events after every button, so a click can arrive inside it; a
// save, open or edit started there would work on a slot table that holds half of each palette. Such
// commands are deferred and run, in order, right after the open returns. Playing and stopping stay live.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace sr::palette {

struct PaletteFileState;

// How CloseFile treats the sections before writing: "save", "rename", or anything else (keep the keys
// this save leaves out). CloseFile and OpenFile set it back to "".
inline std::string SaveMode;
// 1 after a jingle was pasted onto the open palette; opening a palette clears it.
inline std::uint8_t JingleMoved = 0;

// True while OpenFile or OpenFileHotJingles runs; the second only while OpenFile (a palette) runs.
bool PaletteOpening(const PaletteFileState& files);
bool PaletteFileOpening(const PaletteFileState& files);

// Runs `action` at once, or queues it until the open returns. True when it ran at once.
bool RunOrDefer(PaletteFileState& files, std::function<void()> action);

// Marks an open for its lifetime in `files`; the outermost one runs the queued commands when it ends.
class PaletteOpenScope {
public:
    PaletteOpenScope(PaletteFileState& files, bool palette);
    ~PaletteOpenScope();
    PaletteOpenScope(const PaletteOpenScope&) = delete;
    PaletteOpenScope& operator=(const PaletteOpenScope&) = delete;

private:
    bool m_palette;
    PaletteFileState& m_state;
};

// Commands still queued (tests).
std::size_t DeferredPaletteCommands(const PaletteFileState& files);

} // namespace sr::palette

/*
 * Loads the slots from the palette files. DoEvents runs between buttons, so another open can
 * arrive in the middle of one; OpenFile and OpenFileHotJingles therefore hand a nested call to
 * RunOrDefer, and otherwise mark themselves as running with a PaletteOpenScope. Slots left with
 * ReloadPending are picked up later by ReloadStoppedSlots. CheckSection and PalFileTest only look
 * at the list and the file and load nothing.
 */
#include "palette/palette_open.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_load.h"
#include "audio/slot_transport.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/status_icon.h"
#include "palette/palette_keys.h"
#include "palette/palette_links.h"
#include "palette/palette_state.h"
#include "platform/error/vb_error.h"
#include "platform/os/atomic_file.h"

namespace sr::palette {
namespace {

constexpr const char* kWaitGlyph = "h";

// Cuts spaces only, not tabs or line breaks; a text of nothing but spaces becomes empty.
std::string trimSpaces(const std::string& text) {
    const auto a = text.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    const auto b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

void openBody(PaletteFileState& files, const config::Settings& settings, std::string& palette) {
    auto& links = paletteLinks(files);
    Trap("openBody (palette/palette_open.cpp)", [&] {
        MarkButtonEditsSaved();
        ErrDisp("hide");
        JingleMoved = 0;
        palette = trimSpaces(palette);
        if (palette.empty())
            return;
        links.ShowStatusGlyph(kWaitGlyph);
        links.HideSelectors();
        SaveMode.clear();
        if (settings.CenterLstPal == 1)
            CenterPaletteListSelection(files);
        links.SetDisplayPaletteName(palette);
        // Name and count change before the first DoEvents, so that a command arriving during the
        // passes already sees the new palette. CloseFile uses both to decide whether a save it
        // held back still fits the slots.
        files.OpenedPalette = palette;
        ++files.PaletteOpenCount;
        const audio::EffectMemoryHold effectMemory; // the old buttons' delay lines serve the new ones
        audio::EngineShared& engine = Handed(files.engine);
        auto& exists = engine.slotTable.arrays.JButtonExists;
        for (int slot = 0; slot < kPaletteButtons; ++slot) {
            if (exists[std::size_t(slot)] != 1)
                continue;
            audio::openNames(Handed(files.run), engine, std::int16_t(slot), palette, 0);
            links.DoEvents();
        }
        // Streams start only after the names pass has gone through all the buttons. The flag is
        // tested again because events ran in between.
        for (int slot = 0; slot < kPaletteButtons; ++slot) {
            if (exists[std::size_t(slot)] != 1)
                continue;
            audio::openStreams(engine, std::int16_t(slot));
            links.DoEvents();
        }
        // Cleared only if it is still the wait glyph, so another glyph shown during the load stays
        // visible.
        if (links.StatusGlyph() == kWaitGlyph)
            links.ShowStatusGlyph("");
    });
}

} // namespace

void OpenFile(PaletteFileState& files, const config::Settings& settings, std::string& palette) {
    if (PaletteOpening(files)) {
        // The name is copied because the caller's string may be gone when the command runs, and
        // the lambda is mutable because OpenFile trims its argument in place. `files` and
        // `settings` are held by reference and must outlive the queue.
        RunOrDefer(files, [&files, &settings, name = palette]() mutable { OpenFile(files, settings, name); });
        return;
    }
    PaletteOpenScope scope(files, true); // commands that arrive during the passes run when it ends
    openBody(files, settings, palette);
}

void OpenFileHotJingles(PaletteFileState& files) {
    if (PaletteOpening(files)) {
        RunOrDefer(files, [&files] { OpenFileHotJingles(files); });
        return;
    }
    // False keeps this open out of paletteOpenDepth: the palette's own slots stay as they are,
    // which matters to a save held back meanwhile.
    PaletteOpenScope scope(files, false);
    Trap("OpenFileHotJingles (palette/palette_open.cpp)", [&] {
        const audio::EffectMemoryHold effectMemory;
        auto& links = paletteLinks(files);
        audio::EngineShared& engine = Handed(files.engine);
        for (int slot = audio::kHotSlotBase; slot < audio::kSlotCount; ++slot) {
            audio::openNames(Handed(files.run), engine, std::int16_t(slot), kHotJinglesSection, -1);
            // Unlike in openBody, the flag is read after openNames and guards only the streams.
            if (engine.slotTable.arrays.JButtonExists[std::size_t(slot)] == 1)
                audio::openStreams(engine, std::int16_t(slot));
            links.DoEvents();
        }
    });
}

std::string CheckSection(const PaletteFileState& files, const std::string& palette) {
    return TrapOr("CheckSection (palette/palette_open.cpp)", {}, [&] {
        auto& list = paletteListView(files);
        const int count = list.ListCount();
        // Goes one past the last entry, where List gives "". An empty name matches there and comes
        // back empty, while an unknown name falls through to the first entry.
        for (int i = 0; i <= count; ++i)
            if (list.List(i) == palette)
                return palette;
        return list.List(0);
    });
}

bool PalFileTest(const config::RunState& run) {
    return TrapOr("PalFileTest (palette/palette_open.cpp)", false, [&] {
        std::string text, error;
        int code = 0;
        // The code separates a missing file from an unreadable one; the throw hands either to
        // TrapOr, whose result is then false.
        if (!os::ReadFileBytes(run.PaletteIniPath, text, &error, &code))
            throw VbError(code == ENOENT ? err::kFileNotFound : err::kPathFileAccess, error);
        return HoldsSection(text);
    });
}

int ReloadStoppedSlots(const PaletteFileState& files) {
    int reloaded = 0;
    audio::EngineShared& engine = Handed(files.engine);
    for (int slot = 0; slot < audio::kSlotCount; ++slot) {
        audio::JingleSlot& j = engine.slotTable.jingles[std::size_t(slot)];
        if (j.ReloadPending == audio::kFalse)
            continue;
        // The mark stays set while the old jingle plays, so a later call tries this slot again.
        if (audio::StreamActive(j.play()))
            continue;
        // Cleared before the two loading calls, so that a mark set during them is not lost.
        j.ReloadPending = audio::kFalse;
        if (slot >= audio::kHotSlotBase) {
            // A hot jingle's button lives in HotJingles.ini, whatever palette is open.
            audio::openNames(Handed(files.run), engine, std::int16_t(slot), kHotJinglesSection, -1);
        } else {
            // The list's selection comes first; Text gives "" when nothing is selected, and then
            // the last opened palette is used.
            std::string palette = paletteListView(files).Text();
            if (palette.empty())
                palette = files.OpenedPalette;
            audio::openNames(Handed(files.run), engine, std::int16_t(slot), palette, 0);
        }
        audio::openStreams(engine, std::int16_t(slot));
        ++reloaded;
    }
    return reloaded;
}

} // namespace sr::palette

/*
 * Turns mouse, keyboard and drop input on the jingle buttons into one action for a slot. A left
 * press, the release over a missing file and the Space key all lead to btClic, which tries the
 * armed tools first, then the modifier keys, and otherwise plays. Press and release form a pair:
 * the press sets Pressed, and the release clears it, refreshes the LEDs and may stop the sound.
 * The handlers keep no state of their own and work through the references in PressRoad.
 */
#include "mainwindow/press_road.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"
#include "audio/slot_load.h"
#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/data_object.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"

namespace sr::mainwindow {
namespace {

// Every entry point checks this before the index is cast to std::size_t, where a negative value
// would become a huge subscript.
bool validSlot(int i) {
    return i >= 0 && i < audio::kSlotCount;
}

void send(const PressRoad& r, const std::string& message, std::int32_t port) {
    if (!message.empty())
        r.engineLinks.MIDIOut(message, port);
}

// The button's colour is the toggle's only state here, so repainting one with a colour other than
// the theme's arms it. A missing control counts as off.
bool toggleOn(const PressRoad& r, const ui::lvButtons_H* b) {
    return b && b->BackColor() != r.theme.ThemeBackColor;
}

// The LEDs a release refreshes (nothing while a tool is armed).
void releaseLeds(const PressRoad& r, int i) {
    if (r.grid.ToolArmed != 0)
        return;
    const std::size_t k = std::size_t(i);
    send(r, r.midi.MIDIOutFixedNoteOff[k], r.midi.MidiOutFixedHandle);
    // A zero handle means there is no stream to query, so the unavailable text goes out and
    // OutJingleLast keeps its previous value.
    const audio::StreamHandle ch = r.jingles[k].play();
    if (ch == 0) {
        send(r, r.engine.OutJingleUnAvail[k], r.engine.MidiOutHandle);
        return;
    }
    const std::string& msg = !audio::StreamStopped(ch) ? r.midi.OutJinglePlay[k] : r.engine.OutJingleAvail[k];
    send(r, msg, r.engine.MidiOutHandle);
    r.arrays.OutJingleLast[k] = msg;
}

bool showsCaption(const GridState& grid, int i) {
    auto* b = GridSlot(grid, i).b_jingle;
    return b && !b->Caption().isEmpty();
}

// Either source is enough: the playlist label showing "K", or the lock reported by the links.
bool locked(const PressRoad& r, int i) {
    if (auto* l = GridSlot(r.grid, i).lblPlaylist)
        if (l->Caption() == "K")
            return true;
    return r.links.isLocked(i);
}

// A lit button is not enough: its caption must also be the localized mb_tmAnJin text or "d", so in
// any other state the click falls through to the later tools.
bool picking(const PressRoad& r) {
    auto* b = GridControls(r.grid).b_tmAnJin;
    if (!b || b->BackColor() == r.theme.ThemeBackColor)
        return false;
    const QString c = b->Caption();
    return c == QString::fromStdString(LangText("mb_tmAnJin")) || c == "d";
}

// An empty slot or a missing file is ignored silently, so callers need not check first.
void play(const PressRoad& r, int i) {
    const audio::JingleSlot& j = r.jingles[std::size_t(i)];
    if (j.Path.empty() || j.FileMissing != 0)
        return;
    audio::clPlay(r.shared, std::int16_t(i), -1);
}

} // namespace

PressRoad pressRoad(config::Settings& settings, const ThemeState& theme, GridState& grid,
                    audio::EngineShared& engine, const GridMidi& midi) {
    // The braces fill PressRoad by position, so this order must match the declaration. The members
    // are references: the arguments must outlive the returned value.
    return {grid,
            midi,
            engine.state,
            Installed(engine.links),
            engine.slotTable.jingles,
            engine.slotTable.arrays,
            settings,
            theme,
            gridLinks(grid),
            engine};
}

void b_jingle_MouseDown(const PressRoad& r, int index, int button, int) {
    Trap("frmMain.b_Jingle_MouseDown", [&] {
        if (!validSlot(index) || button == 2 || button == 4)
            return;
        r.grid.DeleteTargetSlot = index;
        audio::JingleSlot& j = r.jingles[std::size_t(index)];
        // A missing file is left to the release, which calls btClic for it. Dispatching here as
        // well would run the action twice for one click.
        if (j.FileMissing == audio::kTrue)
            return;
        j.Pressed = 1;
        if (r.grid.ToolArmed == 0)
            send(r, r.midi.OutJingleDown[std::size_t(index)], r.engine.MidiOutHandle);
        if (r.grid.ToolArmed == 0)
            send(r, r.midi.MIDIOutFixedNoteOn[std::size_t(index)], r.midi.MidiOutFixedHandle);
        btClic(r, index);
    });
}

namespace {
// Shared by the right release and the Menu key. The target and EditJID are set before the menu
// opens, so they already name this slot when its link is called.
void openMenu(const PressRoad& r, int index, bool fromKeyboard) {
    r.grid.DeleteTargetSlot = index;
    r.grid.edits.LastCtrlName = "b_Jingle";
    r.jingles[std::size_t(index)].Pressed = 0;
    r.grid.edits.EditJID = std::int16_t(index);
    r.links.openContextMenu(index, fromKeyboard);
}
} // namespace

void b_jingle_MenuKey(const PressRoad& r, int index) {
    Trap("frmMain.b_Jingle_KeyDown", [&] {
        if (validSlot(index))
            openMenu(r, index, true);
    });
}

void b_jingle_MouseUp(const PressRoad& r, int index, int button, int) {
    Trap("frmMain.b_Jingle_MouseUp", [&] {
        if (!validSlot(index))
            return;
        if (button == 2)
            return openMenu(r, index, false);
        r.grid.DeleteTargetSlot = index;
        r.grid.edits.LastCtrlName = "b_Jingle";
        audio::JingleSlot& j = r.jingles[std::size_t(index)];
        j.Pressed = 0;
        releaseLeds(r, index);
        if (j.FileMissing == audio::kTrue) {
            btClic(r, index);
            return;
        }
        // A slot with a nonzero Seq is not stopped by letting go of the button.
        if (j.Seq != 0)
            return;
        std::int16_t slot = std::int16_t(index);
        // With Touch at 1, PlayMod 0 and 2 stop on release; with Touch at 0, only PlayMod 2 does.
        if (r.settings.Touch == 1 && (j.PlayMod == 0 || j.PlayMod == 2))
            audio::clTouchStop(r.shared, slot);
        // Without this return, PlayMod 2 with Touch at 1 would be stopped a second time below.
        if (r.settings.Touch != 0)
            return;
        if (j.PlayMod == 2)
            audio::clTouchStop(r.shared, slot);
    });
}

void b_jingle_KeyDown(const PressRoad& r, int index, int keyCode, int shift) {
    Trap("frmMain.b_Jingle_KeyDown", [&] {
        if (!validSlot(index) || shift == 1 || shift == 2 || shift == 4)
            return;
        if (r.settings.InhibSpBar != 0 || keyCode != 32)
            return;
        // With Touch on, Space acts only while the slot is not playing, so pressing it again does
        // not restart the sound.
        if (r.settings.Touch == 0 || r.jingles[std::size_t(index)].playing() == 0)
            btClic(r, index);
    });
}

void b_jingle_OLEDragDrop(const PressRoad& r, int index, const ui::DataObject& data) {
    Trap("frmMain.b_Jingle_OLEDragDrop", [&] {
        if (!validSlot(index))
            return;
        if (!data.GetFormat(ui::vbCFFiles)) {
            ui::MsgBox(QString::fromStdString(LangText("mNoClipB")), ui::vbOKOnly, ui::AppTitle(),
                       GridForm(r.grid));
            return;
        }
        audio::JingleSlot& j = r.jingles[std::size_t(index)];
        // The drop needs an idle slot and exactly one file; otherwise it is ignored without a
        // message.
        if (j.state() != audio::kPlayIdle || data.Files().size() != 1)
            return;
        const std::string file = data.Files().front().toStdString();
        // The whole extension must be an audio one (".exit" is no "xi"), in any letter case.
        if (!audio::IsAudioExtension(file, audio::AudioExtensions()))
            return;
        // Only an accepted file waits for the assignment: a refused one must not skip the next dialog.
        r.grid.edits.FileToAssign = file;
        j.Path = file;
        const std::size_t sep = file.find_last_of("/\\");
        // The trailing separator is kept: "/a/b.wav" stores "/a/". A bare file name stores an
        // empty directory.
        r.settings.LastcmDlgDir = sep == std::string::npos ? std::string() : file.substr(0, sep + 1);
        r.links.clAssign(index);
    });
}

// The first matching branch wins, so the order of the tests is the priority: assign, pick, loop
// and sequence, mode tools, colour, effects, then modifiers. Except for assign, the tools need a
// caption on the button; without one the click passes on to the tests below.
void btClic(const PressRoad& r, int slot) {
    Trap("btClic (mainwindow/press_road.cpp)", [&] {
        if (!validSlot(slot))
            return;
        GridEdits& v = r.grid.edits;
        GridLinks& l = r.links;
        const audio::JingleSlot& j = r.jingles[std::size_t(slot)];
        v.LastCtrlName = "b_Jingle-" + std::to_string(slot);
        const bool caption = showsCaption(r.grid, slot);
        // Makes this slot the whole selection. It runs before the setter in each comma expression
        // below, so the setter finds the new selection.
        auto alone = [&] { r.grid.SelectedJings = {slot}; };

        // Has no caption test because an empty slot must be assignable too.
        if (toggleOn(r, GridControls(r.grid).ckAssign))
            return l.clAssign(slot);
        if (picking(r) && caption)
            return l.clTmAn(slot, false);
        if (v.LoopToolMode == 1 && caption)
            return alone(), l.clLoopSet(slot);
        if (v.LoopToolMode == 2 && caption)
            return alone(), l.clSeqSet(slot);
        const MainControls& c = GridControls(r.grid);
        const std::pair<const ui::lvButtons_H*, void (GridLinks::*)(int)> modeTools[] = {
            {c.ckAutoRepI, &GridLinks::clAutoRepSet},
            {c.ckTouchI, &GridLinks::clTouchSet},
            {c.ckPlayStopI, &GridLinks::clPlayStopSet},
            {c.ckNoStopI, &GridLinks::clNoStopSet}};
        // An armed mode tool uses up the click even when Seq is nonzero and nothing is set;
        // without the return the slot would start playing instead.
        for (const auto& [tool, setter] : modeTools)
            if (toggleOn(r, tool) && caption) {
                if (j.Seq == 0) {
                    alone();
                    (l.*setter)(slot);
                }
                return;
            }
        if (toggleOn(r, GridControls(r.grid).ckColorI) && caption) {
            r.grid.ColorTargetName = "b_jingle-" + std::to_string(slot);
            return l.preclColorSet(slot);
        }
        if (toggleOn(r, GridControls(r.grid).ckFXI) && caption) {
            auto* b = GridSlot(r.grid, slot).b_jingle;
            // A button with a face of 0xFFFFFF is not handed to the effects setter; the click goes
            // on to the modifier tests.
            if (b && b->BackColor() != 0xFFFFFF)
                return l.clFXSet(slot);
        }

        r.engineLinks.ReadKeyModifiers(); // the click acts on the keys held now, not at the last poll
        const bool ctrl = r.engine.CtrlDown != 0, shift = r.engine.ShiftDown != 0,
                   alt = r.engine.AltDown != 0;
        const bool none = !ctrl && !shift && !alt;
        if (r.settings.Touch == 1 && none)
            return play(r, slot);
        // Must come before the final play, which ignores a missing file.
        if (r.settings.OpenReloc == 1 && j.FileMissing == audio::kTrue && none)
            return l.clReloc(slot);

        if (ctrl && !shift && !alt) {
            if (locked(r, slot))
                return;
            // A ClipSource other than -1 means a cut or copy is waiting, so the same keys paste
            // here; at -1 they start a cut. The lock blocks both, since both change this slot.
            if (v.ClipSource != -1)
                return l.clMove(slot, "paste");
            l.setClipboardText(audio::btCaption(r.settings, j.Path));
            return l.clMove(slot, "cut");
        }
        if (ctrl && shift && !alt) {
            if (v.ClipSource != -1) {
                // Only the paste respects the lock, because copying leaves the slot as it is.
                if (!locked(r, slot))
                    l.clMove(slot, "paste");
                return;
            }
            l.setClipboardText(audio::btCaption(r.settings, j.Path));
            return l.clMove(slot, "copy");
        }
        if (shift && !ctrl && !alt)
            return l.clRename(slot);
        if (alt && !ctrl && !shift) {
            // The message is set before the lock test, so it appears for a locked slot too. The
            // Ctrl+Alt branch below works the same way with its own text and passes true to
            // DelJing.
            if (auto* m = GridControls(r.grid).lblDispMessage)
                m->setCaption(QString::fromStdString(LangText("mlblSelJtodelete")));
            if (locked(r, slot))
                return;
            return l.DelJing(slot, false);
        }
        if (ctrl && alt && !shift) {
            if (auto* m = GridControls(r.grid).lblDispMessage)
                m->setCaption(QString::fromStdString(LangText("mlblSelJFtodelete")));
            if (locked(r, slot))
                return;
            return l.DelJing(slot, true);
        }
        // Combinations with no branch above, such as Shift+Alt or all three keys, end here without
        // playing.
        if (none)
            play(r, slot);
    });
}

} // namespace sr::mainwindow

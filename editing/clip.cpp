/*
 * Moves or copies a whole jingle in two steps, with the clip holding it in between. Taking fills
 * the clip and notes the source slot in the grid's edit state; pasting writes the clip to the
 * target, reopens the streams there and, for a cut, deals with the source. The clip remembers the
 * source's palette by name, so a paste may follow after another palette has been opened. For a cut
 * the pair of palette and slot also joins the pending removals, two parallel lists that must stay
 * in step. A paste onto the place the clip came from changes no jingle.
 */
#include "editing/clip.h"

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "audio/slot_transport.h"
#include "core/error_trap.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "palette/palette_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::editing {
namespace {

// Handle 0 means that the slot has no stream, and the engine is then not asked.
bool isPlaying(const audio::JingleSlot& j) {
    const audio::StreamHandle h = j.play();
    return h != 0 && audio::StreamPlaying(h);
}

ui::CheckBox* box(const mainwindow::GridState& grid, int slot) {
    return mainwindow::GridSlot(grid, slot).ckJingSel;
}

// Must stay in step with write: a setting added to one of them and not the other is lost on the
// way.
Carried carry(const audio::JingleSlot& j, const palette::SlotLook& look) {
    Carried c;
    // The volume loses its fraction here: 87.9 is carried as 87.
    c.Volm = double(std::int64_t(j.Volm));
    c.AutoDuck = j.AutoDuck;
    c.NoAutomix = j.NoAutomix;
    c.NoTrigDuck = j.NoTrigDuck;
    c.Loop = j.Loop;
    c.Seq = j.Seq;
    c.LogFade = j.LogFadeOut;
    c.LoopFadeOut = j.LoopFadeOut;
    c.PlayMod = j.PlayMod;
    c.LoadError = std::uint8_t(j.LoadError);
    c.FileMissing = j.FileMissing != 0;
    c.DecodeFailed = j.DecodeFailed != 0;
    c.LoopIn = j.LoopIn;
    c.LoopOut = j.LoopOut;
    c.LoopLength = j.LoopLength;
    c.FadeOut = j.FadeOut.load();
    c.FadeAttr = j.FadeAttrib.load();
    c.BTNCol = look.BTNCol;
    c.FXV = j.FXV;
    c.CueStart = j.CueStart;
    c.StopPos = j.StopPos;
    return c;
}

void write(audio::JingleSlot& j, palette::SlotLook& look, const std::string& path, const Carried& c) {
    j.Path = path;
    j.Volm = c.Volm;
    j.AutoDuck = c.AutoDuck;
    j.NoAutomix = c.NoAutomix;
    j.NoTrigDuck = c.NoTrigDuck;
    j.Loop = c.Loop;
    j.Seq = c.Seq;
    j.LogFadeOut = c.LogFade;
    j.LoopFadeOut = c.LoopFadeOut;
    j.PlayMod = c.PlayMod;
    j.LoadError = c.LoadError;
    // Turned back into the engine's own flag values, since other code compares FileMissing with
    // kTrue.
    j.FileMissing = c.FileMissing ? audio::kTrue : audio::kFalse;
    j.DecodeFailed = c.DecodeFailed ? audio::kTrue : audio::kFalse;
    j.LoopIn = c.LoopIn;
    j.LoopOut = c.LoopOut;
    j.LoopLength = c.LoopLength;
    j.FadeOut.store(c.FadeOut);
    j.FadeAttrib.store(c.FadeAttr);
    look.BTNCol = c.BTNCol;
    j.FXV = c.FXV;
    j.CueStart = c.CueStart;
    j.StopPos = c.StopPos;
}

// Resets the settings as well as the path, so that the moved jingle's loop points, fades and
// effects don't linger on the empty button.
void emptySource(const EditContext& ed, palette::SlotLooks& looks, int s) {
    const mainwindow::ThemeState& theme = ed.theme;
    const mainwindow::GridState& grid = ed.grid;
    audio::JingleSlot& j = J(ed, s);
    // Freed while the slot still holds the handle; setPlay(0) below then forgets it.
    audio::FreeAnyStream(j.play());
    j.Path.clear();
    j.PlayMod = 0;
    j.Loop = j.Seq = 0;
    j.LoopIn = j.LoopOut = j.LoopLength = 0;
    j.FadeOut.store(0);
    j.AutoDuck = 0;
    j.LoadError = 0;
    j.FileMissing = j.DecodeFailed = audio::kFalse;
    j.NoAutomix = j.NoTrigDuck = 0;
    j.FadeAttrib.store(0);
    j.LogFadeOut = j.LoopFadeOut = 0;
    j.FXV.clear();
    j.setPlay(0);
    j.Volm = 100;
    looks[s].BTNCol = "vbButtonFace";
    if (auto* b = mainwindow::GridSlot(grid, s).b_jingle) {
        b->setCaption(QString());
        b->setToolTipText(QString());
        mainwindow::nameEmptyButton(b, s);
        b->setBackColor(theme.ThemeBackColor);
        b->setForeColor(theme.ThemeForeColor);
    }
    if (auto* c = box(grid, s))
        c->setVisible(false);
    HideMarkers(grid, s);
    if (auto* pm = mainwindow::GridSlot(grid, s).pm_Jingle)
        pm->setVisible(false);
}

// Every pending removal of (palette, slot) leaves both lists, last first.
void dropRemovals(palette::PaletteFileState& l, const std::string& palette, int slot) {
    const std::string number = std::to_string(slot);
    // Runs from the end so that an erase doesn't shift entries still to be looked at: with matches
    // at 1 and 3, entry 3 goes first and 1 keeps its place.
    for (std::size_t k = l.lstSection.size(); k-- > 0;) {
        // The slot is compared as text, the form in which paste stores it. The size test covers a
        // number list shorter than the section list.
        if (k < l.lstJID.size() && l.lstSection[k] == palette && l.lstJID[k] == number) {
            l.lstSection.erase(l.lstSection.begin() + std::ptrdiff_t(k));
            l.lstJID.erase(l.lstJID.begin() + std::ptrdiff_t(k));
        }
    }
}

void takeClip(const EditContext& ed, Clip& c, int s, const std::string& mode) {
    audio::JingleSlot& j = J(ed, s);
    if (isPlaying(j))
        return;
    ed.modifiers.ClipSelected = std::uint8_t(box(ed.grid, s) && box(ed.grid, s)->Value() == 1 ? 1 : 0);
    if (j.SlotType == 0)
        return;
    // clAssign compares the label with this same text to decide whether the target keeps its
    // effects.
    if (auto* hint = mainwindow::GridControls(ed.grid).lblDispMessage)
        hint->setCaption(QString::fromStdString(mainwindow::LangText("mlblSelBtarget")));
    mainwindow::GridEdits& edits = ed.grid.edits;
    c.palette = ed.paletteFiles.displayPaletteName;
    edits.ClipSource = std::int16_t(s);
    c.mode = mode;
    auto* b = mainwindow::GridSlot(ed.grid, s).b_jingle;
    c.caption = b ? b->Caption().toStdString() : CaptionOf(ed, s);
    // For slot type 2 the reference is the playlist, otherwise the audio file.
    c.ref = j.SlotType == 2 ? j.Playlist : j.Path;
    // A dot marks the reference as a file name. Without one the settings of an earlier clip stay
    // in c.jingle, but paste makes the same test and doesn't write them.
    if (c.ref.find('.') != std::string::npos) {
        c.jingle = carry(j, ed.paletteFiles.looks[s]);
        // Lets clAssign take this file without its dialog; paste clears it again.
        edits.FileToAssign = c.ref;
    }
}

void paste(const EditContext& ed, Clip& c, int t) {
    mainwindow::GridEdits& edits = ed.grid.edits;
    edits.ClipTarget = std::int16_t(t);
    const std::string open = ed.paletteFiles.displayPaletteName;
    // The same slot number on another palette is a different button, so both parts have to match.
    if (open == c.palette && t == edits.ClipSource)
        return;
    audio::JingleSlot& j = J(ed, t);
    auto* b = mainwindow::GridSlot(ed.grid, t).b_jingle;
    if (b && !b->Caption().isEmpty() && isPlaying(j))
        return;
    if (auto* sel = box(ed.grid, t))
        sel->setValue(ed.modifiers.ClipSelected);
    palette::JingleMoved = 1;
    if (b)
        b->setCaption(QString::fromStdString(c.caption));
    if (c.ref.find('.') != std::string::npos) {
        write(j, ed.paletteFiles.looks[t], c.ref, c.jingle);
        // Only beside the other boxes: with none shown (a copy with Shift held, a paste from the menu) the
        // key release that hides them never comes, and the box would stay drawn on the button.
        if (auto* sel = box(ed.grid, t); sel && b && ed.modifiers.SelectorsShown == -1) {
            // Puts the box's top left corner 300 units in from the button's right and bottom
            // edges: left 1000 and width 1500 give 2200.
            sel->Move(b->Left() + b->Width() - 300, b->Top() + b->Height() - 300, sel->Width(),
                      sel->Height());
            sel->setVisible(true);
        }
        // write has already stored the new path, but the handles still belong to the target's
        // former file, so they go before openStreams runs.
        FreeStreams(j);
        j.SlotType = 0;
        audio::openStreams(ed.engineShared, std::int16_t(t));
    }
    const bool cut = c.mode == "cut";
    if (cut) {
        // Example: a cut from slot 3 of palette A adds the pair A and "3", whether or not A is the
        // open palette.
        ed.paletteFiles.lstSection.push_back(c.palette);
        ed.paletteFiles.lstJID.push_back(std::to_string(edits.ClipSource));
    }
    // The slot table holds the open palette, so a source on another palette can't be emptied here.
    // The test for 0 or more keeps the -1 set below from being used as an index.
    if (cut && c.palette == open && edits.ClipSource >= 0)
        emptySource(ed, ed.paletteFiles.looks, edits.ClipSource);
    // Whatever palette the clip came from, the jingle now on t must survive the next save of the open
    // palette: an earlier cut of t on it no longer stands.
    dropRemovals(ed.paletteFiles, open, t);
    if (cut)
        edits.ClipSource = edits.ClipTarget = -1;
    edits.FileToAssign.clear();
    MarkPaletteChanged(ed.paletteFiles);
}

} // namespace

void clMove(const EditContext& ed, Clip& clip, int slot, const std::string& mode) {
    Trap("clMove (editing/clip.cpp)", [&] {
        // J indexes the slot table without a check of its own, so the range is tested before
        // either step.
        if (!ValidSlot(slot))
            return;
        if (mode == "cut" || mode == "copy")
            takeClip(ed, clip, slot, mode);
        else if (mode == "paste")
            paste(ed, clip, slot);
    });
}

} // namespace sr::editing

/*
 * Polls Ctrl, Shift and Alt, and drives the message line and the jingle selection boxes from them.
 * TimerKeyModifiers_Timer writes the flags into the engine state, picks a hint by the exact
 * combination, and calls ShowSelectors or HideSelectors when the boxes must change.
 * ShowDisplayNotice borrows the same line for a timed text; ModifierState.NoticeUntil tells which
 * notice, if any, owns it. SelectorsShown is -1 or 0 and keeps repeated polls from redoing the
 * boxes.
 */
#include "mainwindow/modifier_poll.h"

#include <QTimer>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/check_box.h"
#include "platform/ui/clock.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::mainwindow {
namespace {

// Flags use -1 for held and 0 for released, so the poll can detect a change by comparing them with
// the previous values.
std::int16_t held(int vkey) {
    return ui::InputState::GetAsyncKeyState(vkey) != 0 ? -1 : 0;
}

// The message and the date and time are swapped as a pair; a control that is absent is skipped.
void showHint(const GridState& g, bool show) {
    if (auto* m = GridControls(g).lblDispMessage)
        m->setVisible(show);
    for (auto* l : {GridControls(g).lblDate, GridControls(g).lblTime})
        if (l)
            l->setVisible(!show);
}

void hintText(const GridState& g, ModifierState& m, const char* key) {
    // A notice timer still running then finds a different NoticeUntil and leaves the line alone.
    m.NoticeUntil = 0; // the hint takes the line
    if (auto* line = GridControls(g).lblDispMessage)
        line->setCaption(QString::fromStdString(LangText(key)));
}

constexpr int kNoticeMs = 3000;

bool noticeShown(const ModifierState& m) {
    const std::int64_t until = m.NoticeUntil;
    return until != 0 && ui::Clock::tickCount() < until;
}

// The lock is read from the slot's label, where the caption "K" marks it; a slot without that
// label counts as unlocked.
bool locked(const GridState& g, int slot) {
    auto* p = GridSlot(g, slot).lblPlaylist;
    return p && p->Caption() == "K";
}

bool eligible(const GridState& g, const audio::SlotTable& table, int slot) {
    const audio::JingleSlot& j = table.jingles[std::size_t(slot)];
    // Slot type 2 qualifies whatever its path, lock and error fields hold; other slots must pass
    // all four tests.
    return (!j.Path.empty() && !locked(g, slot) && j.FileMissing == 0 && j.LoadError == 0) || j.SlotType == 2;
}

} // namespace

void TimerKeyModifiers_Timer(const config::Settings& s, GridState& grid, const config::RunState& run,
                             audio::EngineShared& engine, ModifierState& m) {
    Trap("frmMain.TimerKeyModifiers_Timer", [&] {
        audio::EngineState& l = engine.state;
        GridEdits& edits = grid.edits;
        l.CtrlDown = held(ui::vbKeyControl);
        l.ShiftDown = held(ui::vbKeyShift);
        l.AltDown = held(ui::vbKeyMenu);
        const bool ctrl = l.CtrlDown != 0, shift = l.ShiftDown != 0, alt = l.AltDown != 0;
        if (ctrl && !shift && !alt) {
            showHint(grid, true);
            // While a cut or copy is pending, the caption already on the line is left as it is.
            if (edits.ClipSource == -1)
                hintText(grid, m, "mlblSelJtomove");
            // Adding Shift or Alt to a held Ctrl does not hide the boxes; only the final branch
            // below does that.
            if (m.SelectorsShown == 0)
                ShowSelectors(s, grid, run, engine.slotTable, m);
        } else if (ctrl && shift && !alt) {
            showHint(grid, true);
            if (edits.ClipSource == -1)
                hintText(grid, m, "mlblSelJtocopy");
        } else if (!ctrl && shift && !alt) {
            showHint(grid, true);
            if (edits.RenameIndex == -1)
                hintText(grid, m, "mlblSelJtorename");
        } else if (!ctrl && !shift && alt) {
            showHint(grid, true);
            hintText(grid, m, "mlblSelJtodelete");
        } else if (ctrl && !shift && alt) {
            showHint(grid, true);
            hintText(grid, m, "mlblSelJFtodelete");
        } else {
            // A running notice keeps the line until its time is over, even though no hint applies.
            if (!noticeShown(m))
                showHint(grid, false);
            if (m.SelectorsShown == -1)
                HideSelectors(s, grid, run, m);
            edits.FileToAssign.clear();
        }
        // A pending cut or copy lives only while the combination it was made under stays held.
        if (l.CtrlDown != m.PrevCtrlDown || l.ShiftDown != m.PrevShiftDown) {
            edits.ClipSource = -1;
            edits.ClipTarget = -1;
        }
        m.PrevCtrlDown = l.CtrlDown;
        m.PrevShiftDown = l.ShiftDown;
    });
}

namespace {

// Gives the line back to the date once the notice `until` belongs to is over. A timer may fire a little
// early on a busy machine, so an early call waits out the rest rather than leaving the notice up for good.
void endNoticeWhenDue(const GridState& g, ModifierState& m, const audio::EngineState& l, std::int64_t until) {
    // The deadline serves as the notice's identity, so a timer from an earlier notice cannot end a
    // later one.
    if (m.NoticeUntil != until)
        return; // a hint took the line, or a later notice owns it
    const std::int64_t left = until - ui::Clock::tickCount();
    if (left > 0) {
        // Waits for the remainder plus 20 ms and passes on the same deadline, so the ownership
        // test above still works.
        QTimer::singleShot(int(left) + 20, Qt::PreciseTimer,
                           [&g, &m, &l, until] { endNoticeWhenDue(g, m, l, until); });
        return;
    }
    // NoticeUntil stays set here; being past, it no longer stops the poll from hiding the line
    // once no hint applies.
    if (l.CtrlDown != 0 || l.ShiftDown != 0 || l.AltDown != 0)
        return; // the modifier poll owns the line until the key is let go
    m.NoticeUntil = 0;
    showHint(g, false);
}

} // namespace

void ShowDisplayNotice(const GridState& grid, ModifierState& m, const audio::EngineState& engine,
                       const std::string& text) {
    Trap("frmMain.ShowDisplayNotice", [&] {
        if (auto* line = GridControls(grid).lblDispMessage)
            line->setCaption(QString::fromStdString(text));
        showHint(grid, true);
        const std::int64_t until = ui::Clock::tickCount() + kNoticeMs;
        // Replacing the deadline disowns any earlier notice. The timer below is set 50 ms beyond
        // it, so that it normally finds the time already over.
        m.NoticeUntil = until;
        QTimer::singleShot(kNoticeMs + 50, Qt::PreciseTimer,
                           [&grid, &m, &engine, until] { endNoticeWhenDue(grid, m, engine, until); });
    });
}

void ShowSelectors(const config::Settings& s, const GridState& g, const config::RunState& run,
                   const audio::SlotTable& table, ModifierState& m) {
    Trap("frmMain.ShowSelectors", [&] {
        // SelectorsShown is set only at the end, so a call refused for a window that is not ready
        // can succeed at a later poll.
        if (run.MainNotReady == 1 || m.SelectorsShown == -1)
            return;
        const bool numberInCorner = s.JNumbPos == 2;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!InUseSlot(s, i) || !eligible(g, table, i))
                continue;
            auto* b = GridSlot(g, i).b_jingle;
            auto* box = GridSlot(g, i).ckJingSel;
            if (!b || !box)
                continue;
            // The box sits 300 twips in from the button's right and bottom edges and is raised so
            // that the button does not cover it.
            box->Move(b->Left() + b->Width() - 300, b->Top() + b->Height() - 300);
            box->setVisible(true);
            box->raise();
            // With JNumbPos 2 the number picture gives way to the box until HideSelectors shows it
            // again.
            if (numberInCorner)
                if (auto* n = GridSlot(g, i).picbtnumber)
                    n->setVisible(false);
        }
        m.SelectorsShown = -1;
    });
}

void HideSelectors(const config::Settings& s, const GridState& g, const config::RunState& run,
                   ModifierState& m) {
    Trap("frmMain.HideSelectors", [&] {
        if (run.MainNotReady == 1 || m.SelectorsShown == 0)
            return;
        const bool numberInCorner = s.JNumbPos == 2;
        // Covers all slots in use without testing eligibility, since a slot may have stopped being
        // eligible while its box was showing.
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!InUseSlot(s, i))
                continue;
            if (auto* box = GridSlot(g, i).ckJingSel) {
                box->setVisible(false);
                // Clears the tick as well, so the next showing starts with nothing selected.
                box->setValue(0);
            }
            if (numberInCorner)
                if (auto* n = GridSlot(g, i).picbtnumber)
                    n->setVisible(true);
        }
        m.ClipSelected = 0;
        m.SelectorsShown = 0;
    });
}

void SelectAllJings(const config::Settings& s, const GridState& g, const config::RunState& run,
                    const ModifierState& m) {
    Trap("frmMain.SelectAllJings", [&] {
        // Ticks are set only while the boxes show; HideSelectors clears them again.
        if (run.MainNotReady == 1 || m.SelectorsShown == 0)
            return;
        for (int i = 0; i < audio::kSlotCount; ++i)
            if (InUseSlot(s, i))
                if (auto* box = GridSlot(g, i).ckJingSel)
                    box->setValue(1);
    });
}

} // namespace sr::mainwindow

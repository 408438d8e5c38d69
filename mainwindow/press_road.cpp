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
#include "core/startup/program_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/data_object.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"

namespace sr::mainwindow {
namespace {

audio::JingleSlot& J(int i) {
    return audio::Jingles()[std::size_t(i)];
}

bool validSlot(int i) {
    return i >= 0 && i < audio::kSlotCount;
}

// The LEDs a release refreshes (nothing while a tool is armed).
void releaseLeds(int i) {
    if (grid().ToolArmed != 0)
        return;
    const GridMidi& m = gridMidi();
    SendMidi(m.MIDIOutFixedNoteOff[std::size_t(i)], m.MidiOutFixedHandle);
    const HSTREAM ch = J(i).play();
    if (ch == 0) {
        SendMidi(audio::engineState().OutJingleUnAvail[std::size_t(i)], audio::engineState().MidiOutHandle);
        return;
    }
    const std::string& msg = !audio::StreamStopped(ch) ? m.OutJinglePlay[std::size_t(i)]
                                                       : audio::engineState().OutJingleAvail[std::size_t(i)];
    SendMidi(msg, audio::engineState().MidiOutHandle);
    audio::slotArrays().OutJingleLast[std::size_t(i)] = msg;
}

bool showsCaption(int i) {
    auto* b = Ctl<ui::lvButtons_H>("b_jingle", i);
    return b && !b->Caption().isEmpty();
}

bool locked(int i) {
    if (auto* l = Ctl<ui::Label>("lblPlaylist", i))
        if (l->Caption() == "K")
            return true;
    return gridLinks().isLocked(i);
}

bool picking() {
    auto* b = Ctl<ui::lvButtons_H>("b_tmAnJin");
    if (!b || b->BackColor() == theme().ThemeBackColor)
        return false;
    const QString c = b->Caption();
    return c == QString::fromStdString(LangText("mb_tmAnJin")) || c == "d";
}

void play(int i) {
    const audio::JingleSlot& j = J(i);
    if (j.Path.empty() || j.FileMissing != 0)
        return;
    std::int16_t velocity = -1;
    audio::clPlay(std::int16_t(i), velocity);
}

std::string captionText(int i) {
    return audio::btCaption(J(i).Path);
}

} // namespace

void b_jingle_MouseDown(int index, int button, int) {
    Trap("frmMain.b_Jingle_MouseDown", [&] {
        if (!validSlot(index) || button == 2 || button == 4)
            return;
        grid().DeleteTargetSlot = index;
        audio::JingleSlot& j = J(index);
        if (j.FileMissing == audio::kTrue)
            return;
        j.Pressed = 1;
        if (grid().ToolArmed == 0)
            SendMidi(gridMidi().OutJingleDown[std::size_t(index)], audio::engineState().MidiOutHandle);
        if (grid().ToolArmed == 0)
            SendMidi(gridMidi().MIDIOutFixedNoteOn[std::size_t(index)], gridMidi().MidiOutFixedHandle);
        btClic(index);
    });
}

void b_jingle_MouseUp(int index, int button, int) {
    Trap("frmMain.b_Jingle_MouseUp", [&] {
        if (!validSlot(index))
            return;
        grid().DeleteTargetSlot = index;
        startup::programValues().LastCtrlName = "b_Jingle";
        audio::JingleSlot& j = J(index);
        j.Pressed = 0;
        if (button == 2) {
            startup::programValues().EditJID = std::int16_t(index);
            gridLinks().openContextMenu(index);
            return;
        }
        releaseLeds(index);
        if (j.FileMissing == audio::kTrue) {
            btClic(index);
            return;
        }
        if (j.Seq != 0)
            return;
        const config::Settings& s = config::settings();
        std::int16_t slot = std::int16_t(index);
        if (s.Touch == 1 && (j.PlayMod == 0 || j.PlayMod == 2))
            audio::clTouchStop(slot);
        if (s.Touch != 0)
            return;
        if (j.PlayMod == 2)
            audio::clTouchStop(slot);
    });
}

void b_jingle_KeyDown(int index, int& keyCode, int shift) {
    Trap("frmMain.b_Jingle_KeyDown", [&] {
        if (!validSlot(index) || shift == 1 || shift == 2 || shift == 4)
            return;
        const config::Settings& s = config::settings();
        if (s.InhibSpBar != 0 || keyCode != 32)
            return;
        if (s.Touch == 0 || J(index).playing() == 0)
            btClic(index);
    });
}

void b_jingle_OLEDragDrop(int index, const ui::DataObject& data) {
    Trap("frmMain.b_Jingle_OLEDragDrop", [&] {
        if (!validSlot(index))
            return;
        if (!data.GetFormat(ui::vbCFFiles)) {
            ui::MsgBox(QString::fromStdString(LangText("mNoClipB")), ui::vbOKOnly, ui::AppTitle(),
                       GridForm());
            return;
        }
        audio::JingleSlot& j = J(index);
        if (j.state() != audio::kPlayIdle || data.Files().size() != 1)
            return;
        const std::string file = data.Files().front().toStdString();
        startup::ProgramValues& v = startup::programValues();
        // The whole extension must be an audio one (".exit" is no "xi"), in any letter case.
        if (!audio::IsAudioExtension(file, std::vector<std::string>(v.AudioExt.begin(), v.AudioExt.end())))
            return;
        // Only an accepted file waits for the assignment: a refused one must not skip the next dialog.
        v.FileToAssign = file;
        j.Path = file;
        const std::size_t sep = file.find_last_of("/\\");
        config::settings().LastcmDlgDir = sep == std::string::npos ? std::string() : file.substr(0, sep + 1);
        gridLinks().clAssign(index);
    });
}

void btClic(int slot) {
    Trap("modClic.btClic", [&] {
        if (!validSlot(slot))
            return;
        startup::ProgramValues& v = startup::programValues();
        GridLinks& l = gridLinks();
        const audio::JingleSlot& j = J(slot);
        v.LastCtrlName = "b_Jingle-" + std::to_string(slot);
        const bool caption = showsCaption(slot);
        auto alone = [&] { grid().SelectedJings = {slot}; };

        if (ToggleOn("ckAssign"))
            return l.clAssign(slot);
        if (picking() && caption)
            return l.clTmAn(slot, false);
        if (v.LoopToolMode == 1 && caption)
            return alone(), l.clLoopSet(slot);
        if (v.LoopToolMode == 2 && caption)
            return alone(), l.clSeqSet(slot);
        const std::pair<const char*, void (GridLinks::*)(int)> modeTools[] = {
            {"ckAutoRepI", &GridLinks::clAutoRepSet},
            {"ckTouchI", &GridLinks::clTouchSet},
            {"ckPlayStopI", &GridLinks::clPlayStopSet},
            {"ckNoStopI", &GridLinks::clNoStopSet}};
        for (const auto& [name, setter] : modeTools)
            if (ToggleOn(name) && caption) {
                if (j.Seq == 0) {
                    alone();
                    (l.*setter)(slot);
                }
                return;
            }
        if (ToggleOn("ckColorI") && caption) {
            grid().ColorTargetName = "b_jingle-" + std::to_string(slot);
            return l.preclColorSet(slot);
        }
        if (ToggleOn("ckFXI") && caption) {
            auto* b = Ctl<ui::lvButtons_H>("b_jingle", slot);
            if (b && b->BackColor() != 0xFFFFFF)
                return l.clFXSet(slot);
        }

        audio::engineLinks().ReadKeyModifiers(); // the click acts on the keys held now, not at the last poll
        const bool ctrl = audio::engineState().CtrlDown != 0, shift = audio::engineState().ShiftDown != 0,
                   alt = audio::engineState().AltDown != 0;
        const bool none = !ctrl && !shift && !alt;
        if (config::settings().Touch == 1 && none)
            return play(slot);
        if (config::settings().OpenReloc == 1 && j.FileMissing == audio::kTrue && none)
            return l.clReloc(slot);

        if (ctrl && !shift && !alt) {
            if (locked(slot))
                return;
            if (v.ClipSource != -1)
                return l.clMove(slot, "paste");
            l.setClipboardText(captionText(slot));
            return l.clMove(slot, "cut");
        }
        if (ctrl && shift && !alt) {
            if (v.ClipSource != -1) {
                if (!locked(slot))
                    l.clMove(slot, "paste");
                return;
            }
            l.setClipboardText(captionText(slot));
            return l.clMove(slot, "copy");
        }
        if (shift && !ctrl && !alt)
            return l.clRename(slot);
        if (alt && !ctrl && !shift) {
            if (auto* m = Ctl<ui::Label>("lblDispMessage"))
                m->setCaption(QString::fromStdString(LangText("mlblSelJtodelete")));
            if (locked(slot))
                return;
            return l.DelJing(slot, false);
        }
        if (ctrl && alt && !shift) {
            if (auto* m = Ctl<ui::Label>("lblDispMessage"))
                m->setCaption(QString::fromStdString(LangText("mlblSelJFtodelete")));
            if (locked(slot))
                return;
            return l.DelJing(slot, true);
        }
        if (none)
            play(slot);
    });
}

} // namespace sr::mainwindow

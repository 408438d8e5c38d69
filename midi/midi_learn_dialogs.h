#pragma once
// The four learn dialogs' windows and handlers (opened by clMIDI, fed by LearnRoute).
// Thread contract: user-interface thread only.
#include <array>
#include <optional>
#include <string>

#include <QPointer>

#include "midi/midi_learn.h"
#include "midi/midi_state.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace sr::midi {

// What the dialogs' design (midi_learn_design.cpp) and their handlers share: the code shown while none is
// learned, the marks' colour at rest, a language text or the design's when the language file has none, and
// the spoken names of an LED message row.
inline constexpr const char* kNoCode = "- - - - - -";
inline constexpr ui::OleColor kLearnRed = 0x0000FF;
QString LearnText(const char* key, const char* design = "");
// Names a row of three LED message boxes and its delete image after the row's caption.
void NameRow(const QString& caption, const std::array<ui::TextBox*, 3>& boxes, QWidget* deleteImage);

// A learn window: modeless tool window, hidden (never closed) after use. Hiding it while learning by
// anything but its own OK or Cancel runs Cancel. Enter anywhere in it is its OK.
class LearnDialog : public ui::Form {
public:
    LearnDialog(const QString& name, int width, int height);
    virtual void btCancel_Click() = 0;
    // Hides the window, ends learning and gives the focus back to the owner.
    void EndLearn();
    // The window learning began in; shown over it, the dialog gives it the focus back when it ends.
    void setOwner(QWidget* owner) { m_owner = owner; }
    // MIDI control's objects the dialog reads and changes, handed over by clMIDI when it opens the dialog.
    void hand(const MidiContext& midi) {
        const MidiContext handed = midi; // `midi` may be the one held now
        m_midi.emplace(handed);
    }
    // A dialog shown without clMIDI (no learning began) has none: its Clear and Cancel touch no state
    // and its OK ends as Cancel.
    bool handed() const { return m_midi.has_value(); }
    const MidiContext& context() const { return *m_midi; }
    LearnState& learn() const { return m_midi->control.learn; }
    // OK of a dialog that was handed nothing: Cancel, and true.
    bool cancelledUnhanded() {
        if (handed())
            return false;
        btCancel_Click();
        return true;
    }
    // The learn buffers back to "nothing learned".
    void forgetLearned() const {
        if (handed())
            learn().LearnPress = learn().LearnRelease = "0";
    }
    ui::lvButtons_H *btOK = nullptr, *btCancel = nullptr, *btClear = nullptr;
    ui::Label* lblCtrlName = nullptr;
    ui::PictureBox* Picture1 = nullptr;
    ui::ListBox* lstMidiInDump = nullptr;

protected:
    void hideEvent(QHideEvent* e) override;
    // The window manager's close answers as Cancel and keeps the window.
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    ui::lvButtons_H* button(const QString& name, const QString& caption, double left, double top,
                            double width);
    ui::Label* label(const QString& name, const QString& caption, double left, double top, double width,
                     int index = -1);
    void banner(double width);
    void monitor(double left, double top, double width, double height);
    bool m_ending = false;
    std::optional<MidiContext> m_midi;

private:
    QPointer<QWidget> m_owner;
};

class MidiButtonDialog : public LearnDialog {
public:
    MidiButtonDialog();
    void AnalyzeMIDI();
    void btClear_Click();
    void btClearOut_Click();
    void btOK_Click();
    void btCancel_Click() override;
    void lblCpyval_Click(int column);
    void imgDelete_Click(int row);
    void SlideVelocity_DblClick();
    // The copy button's caption and state from the stored and the shown boxes.
    void RefreshCopyButton();

    ui::Label *lblBtnDownCode = nullptr, *lblBtnUpCode = nullptr, *lblVelocity = nullptr,
              *lblVelocityCode = nullptr;
    ui::Slider* SlideVelocity = nullptr;
    ui::CheckBox* ckVelocityLimit = nullptr;
    ui::lvButtons_H *btClearOut = nullptr, *btCpyPrev = nullptr;
    // Rows Down, Avail, UnAvail, Play: boxes 0-2 shown, 3-5 the texts of the last OK.
    std::array<std::array<ui::TextBox*, 6>, 4> rows{};
    std::array<ui::Label*, 4> rowLabels{};
    std::array<ui::PictureBox*, 4> imgDelete{};
    std::array<ui::Label*, 3> lblCpyval{}, lblCpyAll{};

private:
    void design();
};

class MidiScrollDialog : public LearnDialog {
public:
    MidiScrollDialog();
    void TimerBlinkLearn_Timer();
    void btClear_Click();
    void btOK_Click();
    void btCancel_Click() override;
    // The message routed while learning.
    void Learn(const std::string& full);

    ui::PictureBox *picAntiClockw = nullptr, *picClockw = nullptr;
    ui::Label *lblAntiClockwiseCode = nullptr, *lblClockwiseCode = nullptr;
    ui::ListBox* lstMidiInDumpUnique = nullptr;
    ui::Timer TimerBlinkLearn;

private:
    void design();
};

class MidiFaderDialog : public LearnDialog {
public:
    MidiFaderDialog();
    void lstMidiInDump_Click();
    void ckReverse_Click();
    void btClear_Click();
    void btOK_Click();
    void btCancel_Click() override;
    void Learn(const std::string& full, const std::string& prefix, int value);

    ui::Slider* SlideFader = nullptr;
    ui::Label* lblFaderCode = nullptr;
    ui::CheckBox* ckReverse = nullptr;
    std::string target; // "Vol" or "Amix"

private:
    void design();
};

class MidiResetDialog : public LearnDialog {
public:
    MidiResetDialog();
    void imgDelete_Click();
    void btOK_Click();
    void btCancel_Click() override;

    std::array<ui::TextBox*, 3> txtMIDIOutDown{};
    ui::PictureBox* imgDelete = nullptr;
    ui::Label* lblMIDIResetDesc = nullptr;

private:
    void design();
};

} // namespace sr::midi

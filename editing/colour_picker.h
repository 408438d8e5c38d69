#pragma once
// The colour picker: a small modal window of 24 colours and "Delete color" that gives the selected jingle
// buttons a face colour (stored red first as six hex digits) or the default face. The colour tool opens it
// once the mouse button is released; a left click outside it or Esc closes it without a change.
// UI thread only.
#include <array>
#include <cstdint>
#include <string>

#include "editing/edit_context.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/picture_box.h"

namespace sr::ui {
class Timer;
}

namespace sr::config {
struct Settings;
}

namespace sr::editing {

// The picker's cells: 24 colours (blue-green-red), the 25th is the default face.
inline constexpr int kPickerCells = 25;
inline constexpr int kPickerColumns = 5;
const std::array<std::int32_t, kPickerCells - 1>& PickerColors();

class frmColPick : public ui::Form {
public:
    // `settings` gives the shade of the cells (ShadeOffsetVal), `ed` the selection it colours and the
    // theme; the picker is made anew at each opening.
    frmColPick(const EditContext& ed, const config::Settings& settings);
    // A pick: colours every selected slot, repaints the idle buttons, marks the palette unsaved, hides.
    void Color_Click(int index);

    // The controls, made by the constructor: the cells Color(0 to 24), the last one the delete cell that
    // holds lblDelCol.
    std::array<ui::PictureBox*, kPickerCells> Color{};
    ui::Label* lblDelCol = nullptr;

protected:
    void Form_Load() override;
    // Esc closes it as a click outside does; the arrows move the focus from cell to cell.
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    bool moveFocus(int keyCode);

    const EditContext m_edit; // a copy: the opener may be a timer's tick that is bound anew
    const config::Settings& m_settings;
};

// The colour tool's click on a button with a caption and a present file: opens the picker once the mouse
// button is up.
void preclColorSet(const EditContext& ed, const config::Settings& settings, int slot);
// Opens the picker for `slot` (the checked boxes while Ctrl is held) and returns when it has closed.
void clColorSet(const EditContext& ed, const config::Settings& settings, int slot);

// The main window's two picker timers (50 ms each).
ui::Timer& TimerTrigColSel();
ui::Timer& TimerCloseColorPicker();
void TimerTrigColSel_Timer(const EditContext& ed, const config::Settings& settings);
void TimerCloseColorPicker_Timer(const EditContext& ed);

} // namespace sr::editing

/*
 * Lets the user pick a face colour for one or more jingle buttons in a modal window and writes it
 * to their looks. A press with the colour tool starts a polling timer; once the mouse button is
 * up, its tick opens the picker for the button named in the grid state. A second timer, running
 * while the picker is open, closes it on a click outside. The chosen slots travel in the grid's
 * SelectedJings, filled before the window opens and read when a cell is clicked. Both timers are
 * shared, so each opening binds their ticks anew.
 */
#include "editing/colour_picker.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/text_utils.h"
#include "core/vb_strings.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/removal.h"
#include "editing/tools.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/check_box.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_ops.h"

namespace sr::editing {
namespace {

// Each cell is 15 units larger than the pitch in both directions, so neighbouring cells overlap by
// that much.
constexpr double kCellWidth = 1455, kCellHeight = 975, kPitchX = 1440, kPitchY = 960;

// Used for the cells and for the picked face alike, so that a button ends up in the colour its
// cell showed.
std::int32_t shaded(const config::Settings& settings, std::int32_t colour) {
    return mainwindow::ShadeColor(colour, settings.ShadeOffsetVal);
}

// The tool button's colour is the state: anything but the theme colour means armed. A missing
// button counts as not armed.
bool colourToolArmed(const mainwindow::ThemeState& theme, const mainwindow::GridState& grid) {
    auto* b = mainwindow::GridControls(grid).ckColorI;
    return b && b->BackColor() != theme.ThemeBackColor;
}

bool hasCaption(const mainwindow::GridState& grid, int slot) {
    auto* b = mainwindow::GridSlot(grid, slot).b_jingle;
    return b && !b->Caption().isEmpty();
}

int targetSlot(const mainwindow::GridState& grid) {
    // "b_jingle-" and the slot number.
    const std::string& name = grid.ColorTargetName;
    // The prefix is nine characters long, so "b_jingle-12" gives 12. A name with nothing after the
    // prefix gives -1, which ValidSlot refuses; text that is no number makes stoi throw into the
    // caller's Trap.
    return name.size() > 9 ? std::stoi(name.substr(9)) : -1;
}

frmColPick* openPicker() {
    return ui::formLoaded<frmColPick>() ? ui::formInstance<frmColPick>().data() : nullptr;
}

// Closes the picker without a pick: the buttons keep their colours and the colour tool is disarmed.
void cancel(const EditContext& ed, frmColPick& picker) {
    PaintToolOff(ed.theme, ed.grid, &mainwindow::MainControls::ckColorI);
    picker.Unload();
    ed.grid.ToolArmed = 0;
}

// The close timer watches for a click outside the picker, with the state of the opening that armed it.
void armCloser(const EditContext& ed) {
    ui::Timer& closer = TimerCloseColorPicker();
    // Holds its own copy of the context, because the caller's may be gone by the time the timer
    // ticks.
    closer.Tick = [ed] { TimerCloseColorPicker_Timer(ed); };
    closer.setEnabled(true);
}

} // namespace

const std::array<std::int32_t, kPickerCells - 1>& PickerColors() {
    // Blue is the high byte: entry 8, 0x669933, has blue 66, green 99 and red 33, and is stored
    // red first as 339966. A colour's position is its cell's index, so reordering the table moves
    // the cells.
    static const std::array<std::int32_t, kPickerCells - 1> colours = {
        0xFF00FF, 0xCC99FF, 0xFF99CC, 0xFF9999, 0xFF6633, 0xFFCC00, 0xFFFF00, 0xCCCC33,
        0x669933, 0x00CC99, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x0099FF, 0x0066FF, 0x0000FF,
        0x8080FF, 0xFFCCCC, 0xFFCC99, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0x99CCFF, 0xFFFFFF};
    return colours;
}

// The context is copied but the settings are kept by reference, so the settings object has to
// outlive the picker.
frmColPick::frmColPick(const EditContext& ed, const config::Settings& settings)
    : ui::Form(QStringLiteral("frmColPick")), m_edit(ed), m_settings(settings) {
    setFixedToolWindow();
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setCaption(QStringLiteral("Pick a color"));
    for (int i = 0; i < kPickerCells; ++i) {
        auto* cell = Color[std::size_t(i)] = add<ui::PictureBox>(QStringLiteral("Color"), i);
        // Column is the remainder and row the quotient of the index: cell 7 lies in column 2, row
        // 1, at 2940 and 1020.
        cell->Move(60 + kPitchX * (i % kPickerColumns), 60 + kPitchY * (i / kPickerColumns), kCellWidth,
                   kCellHeight);
        cell->Click = [this, i] { Color_Click(i); };
    }
    // The label is a child of the last cell, so its position 0, 0 is that cell's corner and it
    // covers the cell completely.
    auto* del = lblDelCol = add<ui::Label>(QStringLiteral("lblDelCol"), -1, Color[kPickerCells - 1]);
    del->Move(0, 0, kCellWidth, kCellHeight);
    del->setAlignment(Qt::AlignCenter);
    del->setWordWrapValue(true);
    del->setBackStyle(0);
    del->setCaption(QStringLiteral("Delete color"));
    // Clicks on the covered cell land on the label, which therefore has to pass them on as cell
    // 24.
    del->Click = [this] {
        Trap("frmColPick::lblDelCol_Click (editing/colour_picker.cpp)", [&] { Color_Click(24); });
    };
    ui::leaveOffTheBus(del); // the cell it covers is the one button
    Move(0, 0, 7215, 4830);
    // Lets the form see Esc and the arrows before the focused cell does.
    setKeyPreview(true);
}

void frmColPick::Form_KeyDown(int& keyCode, int shift) {
    Trap("frmColPick::Form_KeyDown (editing/colour_picker.cpp)", [&] {
        if (keyCode == ui::vbKeyEscape) {
            // Setting the code to 0 uses up the key. This comes before cancel, which unloads the
            // form; nothing here touches the picker after that.
            keyCode = 0;
            cancel(m_edit, *this);
        } else if (shift == 0 && moveFocus(keyCode)) {
            keyCode = 0;
        }
    });
}

bool frmColPick::moveFocus(int keyCode) {
    const int dx = keyCode == ui::vbKeyRight ? 1 : keyCode == ui::vbKeyLeft ? -1 : 0;
    const int dy = keyCode == ui::vbKeyDown ? 1 : keyCode == ui::vbKeyUp ? -1 : 0;
    if (dx == 0 && dy == 0)
        return false;
    const auto at =
        std::find_if(Color.begin(), Color.end(), [](const ui::PictureBox* c) { return c->hasFocus(); });
    // With the focus on no cell there is no starting point, and the key is not used up.
    if (at == Color.end())
        return false;
    // The cells lie five to a row; an arrow at the edge stays where it is, as on the grid.
    const int i = int(at - Color.begin());
    // Row and column are limited separately, so Right never wraps into the next row: from cell 9
    // (row 1, column 4) Right stays on 9 and Down goes to 14.
    const int column = std::clamp(i % kPickerColumns + dx, 0, kPickerColumns - 1);
    const int row = std::clamp(i / kPickerColumns + dy, 0, kPickerCells / kPickerColumns - 1);
    const int next = row * kPickerColumns + column;
    Color[std::size_t(next)]->setFocus(Qt::TabFocusReason);
    // True even when the edge kept the focus in place, so the arrow is still used up.
    return true;
}

void frmColPick::Form_Load() {
    Trap("frmColPick::Form_Load (editing/colour_picker.cpp)", [&] {
        // Comes first because the delete cell takes its accessible name from the label's caption
        // below, which should be in the user's language by then.
        FillOwnTexts("frmColPick");
        for (ui::PictureBox* cell : Color)
            cell->setKeyboardButton(true);
        reachByKeyboard();
        const auto& colours = PickerColors();
        for (int i = 0; i < kPickerCells; ++i) {
            auto* cell = Color[std::size_t(i)];
            if (i < kPickerCells - 1) {
                cell->setBackColor(
                    shaded(m_settings, colours[std::size_t(i)])); // named by the language block
            } else {
                // The last cell shows the theme colour, which is the face a button gets when its
                // colour is deleted.
                cell->setBackColor(m_edit.theme.ThemeBackColor);
                cell->setAccessibleName(lblDelCol->Caption());
            }
        }
        lblDelCol->setForeColor(m_edit.theme.ThemeForeColor);
    });
}

void frmColPick::Color_Click(int index) {
    Trap("frmColPick::Color_Click (editing/colour_picker.cpp)", [&] {
        const std::int32_t theme = m_edit.theme.ThemeBackColor;
        // The selection is read at the click, so SelectedJings must still hold what clColorSet put
        // there.
        for (int s : m_edit.grid.SelectedJings) {
            if (!ValidSlot(s))
                continue;
            PaintToolOff(m_edit.theme, m_edit.grid, &mainwindow::MainControls::ckColorI);
            palette::SlotLook& look = m_edit.paletteFiles.looks[s];
            std::int32_t face = theme;
            // Cells 0 to 23 have a colour; any other index, including a negative one, means the
            // default face and keeps the table from being read out of range.
            if (index >= kPickerCells - 1 || index < 0) {
                look.BTNCol = "vbButtonFace";
            } else {
                const std::int32_t c = PickerColors()[std::size_t(index)];
                // The stored colour is the unshaded one, while only the face shown is shaded.
                // Storing the shaded value would shade it a second time when it is next worked out
                // from the stored colour.
                look.BTNCol = ColorToHex(c);
                face = shaded(m_settings, c);
            }
            look.FaceColor = face;
            // The text colour is worked out from the face, so it has to follow whenever the face
            // changes.
            look.TextColor = mainwindow::GetForeColor(m_settings, m_edit.theme, face, "jingle");
            if (auto* b = mainwindow::GridSlot(m_edit.grid, s).b_jingle) {
                b->setBackColor(face);
                b->setForeColor(look.TextColor);
            }
        }
        // Runs after the looks have been updated, so that the repaint of the idle buttons uses the
        // new colours.
        ResetJingles(m_edit, m_settings, -1);
        MarkPaletteChanged(m_edit.paletteFiles);
        m_edit.grid.ToolArmed = 0;
        m_edit.grid.ArmedToolCode.clear();
        // Hiding ends the modal Show in clColorSet, which then stops the close timer.
        Hide();
    });
}

// Made on first use, disabled, and kept for the rest of the run, as it has no parent to delete it.
ui::Timer& TimerTrigColSel() {
    static ui::Timer* t = [] {
        // Its tick is set by the press that arms it, with that press's settings.
        return new ui::Timer(nullptr, 50, false);
    }();
    return *t;
}

ui::Timer& TimerCloseColorPicker() {
    static ui::Timer* t = [] {
        // Its tick is set by the opening of the picker, with that opening's state.
        return new ui::Timer(nullptr, 50, false);
    }();
    return *t;
}

// The slot serves only for the checks here; the tick reads its target from ColorTargetName, which
// must name the same button by then. The settings are captured by reference and must still exist
// at the tick.
void preclColorSet(const EditContext& ed, const config::Settings& settings, int slot) {
    Trap("preclColorSet (editing/colour_picker.cpp)", [&] {
        if (!ValidSlot(slot) || !hasCaption(ed.grid, slot) || J(ed, slot).FileMissing == audio::kTrue)
            return;
        ui::Timer& timer = TimerTrigColSel();
        timer.Tick = [ed, &settings] { TimerTrigColSel_Timer(ed, settings); };
        timer.setEnabled(true);
    });
}

void TimerTrigColSel_Timer(const EditContext& ed, const config::Settings& settings) {
    Trap("frmMain.TimerTrigColSel_Timer", [&] {
        // The picker opens once the press that chose the button is over.
        if (ui::InputState::mouseButtons() & Qt::LeftButton)
            return;
        const int target = targetSlot(ed.grid);
        if (colourToolArmed(ed.theme, ed.grid))
            ResetJingles(ed, settings, target);
        armCloser(ed);
        // Stopped before the picker opens: the modal window keeps handling events, and a timer
        // still running would open it again from inside itself.
        TimerTrigColSel().setEnabled(false);
        ed.grid.ToolArmed = audio::kTrue;
        clColorSet(ed, settings, target);
    });
}

void TimerCloseColorPicker_Timer(const EditContext& ed) {
    Trap("frmMain.TimerCloseColorPicker_Timer", [&] {
        if (!(ui::InputState::mouseButtons() & Qt::LeftButton))
            return;
        frmColPick* picker = openPicker();
        // The timer is armed shortly before the picker is shown, so a tick may find no window yet.
        if (!picker || !picker->isVisible())
            return;
        // The frame includes the title bar, so dragging the window doesn't close it. The area is
        // widened by one pixel on the right and at the bottom.
        if (picker->frameGeometry().adjusted(0, 0, 1, 1).contains(ui::InputState::cursorPos()))
            return;
        cancel(ed, *picker);
    });
}

void clColorSet(const EditContext& ed, const config::Settings& settings, int slot) {
    // Lives outside the trapped block because the clean-up after it needs the value even when the
    // block fails.
    bool shown = false;
    Trap("clColorSet (editing/colour_picker.cpp)", [&] {
        if (!ValidSlot(slot))
            return;
        mainwindow::GridState& g = ed.grid;
        // Has to run before CtrlDown is tested, so that the test sees the keys as they are now.
        Installed(ed.engineShared.links).ReadKeyModifiers();
        g.SelectedJings = {slot};
        if (ed.engine.CtrlDown != 0) {
            std::vector<int> ticked;
            for (int i = 0; i < audio::kSlotCount; ++i)
                if (mainwindow::InUseSlot(settings, i))
                    if (auto* box = mainwindow::GridSlot(ed.grid, i).ckJingSel; box && box->Value() == 1)
                        ticked.push_back(i);
            // Ticked boxes replace the clicked slot instead of joining it: with 3 and 7 ticked, a
            // Ctrl click on 5 colours 3 and 7. With fewer than two ticked, the clicked slot alone
            // is used.
            if (ticked.size() >= 2)
                g.SelectedJings = ticked;
        }
        // The caption and file checks apply only to a single slot; a ticked group is taken as it
        // stands.
        if (g.SelectedJings.size() == 1 &&
            (!hasCaption(ed.grid, slot) || J(ed, slot).FileMissing == audio::kTrue))
            return;
        g.edits.EditJID = std::int16_t(slot);
        frmColPick& picker = ui::form<frmColPick>(ed, settings);
        if (QWidget* main = mainwindow::GridForm(ed.grid)) {
            // Centred over the main window's inner area, not kept on the screen.
            const QRect inner = main->geometry();
            const QSize mine = picker.size();
            // Half the difference in size goes on each side: a main window at 100, 1000 wide, puts
            // a picker 480 wide at 360.
            picker.move(inner.left() + (inner.width() - mine.width()) / 2,
                        inner.top() + (inner.height() - mine.height()) / 2);
        }
        if (colourToolArmed(ed.theme, ed.grid))
            ResetJingles(ed, settings, slot);
        armCloser(ed);
        if (auto* b = mainwindow::GridSlot(ed.grid, slot).b_jingle) {
            b->setBackColor(ed.paletteFiles.looks[slot].FaceColor);
            b->setForeColor(ed.paletteFiles.looks[slot].TextColor);
        }
        ui::setTopMost(&picker, true);
        // Set before Show, which returns only when the picker has closed, so that a failure inside
        // it still leads to the timer being stopped.
        shown = true;
        picker.Show(ui::vbModal, mainwindow::GridForm(ed.grid));
    });
    // A pick marks the palette itself; a close without one leaves it as it was.
    if (shown)
        TimerCloseColorPicker().setEnabled(false);
}

} // namespace sr::editing

// The jingle-button options: grid size and its default, hot jingles, joined buttons, captions, caption
// font, button number, remaining-time bar and the button colours.
#include <QFontDatabase>

#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/main_values.h"
#include "palette/slot_looks.h"
#include "platform/ui/events.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/option_rules.h"

namespace sr::settings {
namespace {

// Connects the jingle-button options to the settings and to the main window. A handler reads its
// control, stores the value and then asks for the redraw the change needs: relayout for geometry,
// RewriteJingle for captions, UpdateJLblFont for the font, TopLeds for the remaining-time bar. The
// store has to come first, because the redraw calls that take settings are handed values().
// Changing the grid size locks its two lists until EndGridWait or the recall button frees them.
std::uint8_t ticked(const ui::CheckBox* c) {
    return c->Value() == ui::vbChecked ? 1 : 0;
}

// A guarded handler: nothing while the dialog is being filled or is hidden.
template <class F> auto guarded(const frmSett& f, const char* site, F body) {
    // The open test runs on each event, not when the handler is connected. The closure keeps f by
    // reference and site as a bare pointer, so both must outlive the connection.
    return [&f, site, body] {
        if (!f.dialogOpen())
            return;
        Trap(site, body);
    };
}

void relayout(const frmSett& f, const char* kind) {
    f.startup().FormDraw(kind);
}

mainwindow::frmMain* mainForm(const frmSett& f) {
    return dynamic_cast<mainwindow::frmMain*>(f.startup().mainWindow());
}

// The caption colour of plain-faced buttons again, for the slots `slots`.
void recolourPlainButtons(const frmSett& f, const config::Settings& s, const mainwindow::ThemeState& theme,
                          const std::vector<int>& slotList, bool withoutFileToo) {
    mainwindow::frmMain* m = mainForm(f);
    if (!m)
        return;
    for (int slot : slotList) {
        if (!m->groupExists(slot))
            continue;
        const audio::JingleSlot& j = m->engine().slotTable.jingles[std::size_t(slot)];
        palette::SlotLook& look = m->looks()[slot];
        // Only buttons in the plain face are touched, and not those whose file is missing. A slot
        // with an empty Path is passed over too unless withoutFileToo is set.
        if (look.BTNCol != "vbButtonFace" || j.FileMissing != 0 || (!withoutFileToo && j.Path.empty()))
            continue;
        ui::lvButtons_H* b = m->button(slot);
        look.TextColor = mainwindow::GetForeColor(s, theme, b->BackColor(), "jingle");
        b->setForeColor(look.TextColor);
    }
}

} // namespace

void frmSett::connectButtons() {
    cmbJingRows->Click.connect([this] { GridSize_Click(true); });
    cmbJingCols->Click.connect([this] { GridSize_Click(false); });
    btRecallSRP->Click.connect([this] { btRecallSRP_Click(); });
    cmbHotJinglesPos->Click.connect(guarded(*this, "frmSett.cmbHotJinglesPos_Click", [this] {
        // ListIndex is -1 when nothing is chosen; without the max it would wrap to 255 in the
        // byte. The other handlers that store a list index clamp it in the same way.
        values().HotJinglesPos = std::uint8_t(std::max(0, cmbHotJinglesPos->ListIndex()));
        relayout(*this, "init");
    }));
    cmbHotJinglesRows->Click.connect(guarded(*this, "frmSett.cmbHotJinglesRows_Click", [this] {
        // The number comes from the item's text, not its position: the first item reads 1. Text
        // that is no number would give 0.
        values().HotJinglesRows = std::uint8_t(cmbHotJinglesRows->Text().toInt());
        relayout(*this, "init");
    }));
    cmbHotJinglesHeight->Click.connect(guarded(*this, "frmSett.cmbHotJinglesHeight_Click", [this] {
        values().HotJinglesHeight = std::int16_t(cmbHotJinglesHeight->Text().toInt());
        relayout(*this, "init");
        mainwindow::UpdateJLblFont(values());
    }));
    ckJoinedJButtons->Click.connect(guarded(*this, "frmSett.ckJoinedJButtons_Click", [this] {
        const bool joined = ckJoinedJButtons->Value() == ui::vbChecked;
        values().JoinedJButtons = joined ? 1 : 0;
        // The two gaps move in opposite directions: joined gives a hot-jingle gap of 60 and a
        // button gap of 0, separate gives 0 and 120. ButtonGap lives in the window values, not in
        // the settings.
        values().HotJinglesGap = joined ? 60 : 0;
        windowValues().ButtonGap = joined ? 0 : 120;
        relayout(*this, "");
    }));
    cmbJLblFrmt->Click.connect(guarded(*this, "frmSett.cmbJLblFrmt_Click", [this] {
        // The format is stored as the position of the shown text in the list; text that is not
        // found counts as 0.
        values().JLabelFormat =
            std::int16_t(std::max(0, cmbJLblFrmt->findText(cmbJLblFrmt->Text(), Qt::MatchExactly)));
        mainwindow::RewriteJingle(values());
    }));
    TxtJLblSep->Change.connect(guarded(*this, "frmSett.TxtJLblSep_Change", [this] {
        values().JLabelSeparator = TxtJLblSep->Text().toStdString();
        mainwindow::RewriteJingle(values());
    }));
    ckJDispDuration->Click.connect(guarded(*this, "frmSett.ckJDispDuration_Click", [this] {
        values().JDispDuration = ticked(ckJDispDuration);
        mainwindow::RewriteJingle(values());
    }));
    ckJU2Sp->Click.connect(guarded(*this, "frmSett.ckJU2Sp_Click", [this] {
        values().JU2Sp = ticked(ckJU2Sp);
        mainwindow::RewriteJingle(values());
    }));
    cmbJLblFont->Click.connect(guarded(*this, "frmSett.cmbJLblFont_Click", [this] {
        values().JLabelFont = cmbJLblFont->Text().toStdString();
        mainwindow::UpdateJLblFont(values());
    }));
    // No guard: the fill and the reset apply the size through the box.
    TxtJLblSz->Change.connect([this] {
        Trap("frmSett.TxtJLblSz_Change", [this] {
            // When LabelFontSize gives no value for the text, the stored size and the font stay as
            // they were.
            if (auto size = LabelFontSize(TxtJLblSz->Text().toStdString())) {
                values().JLabelFontSize = *size;
                mainwindow::UpdateJLblFont(values());
            }
        });
    });
    ckJFontAutoSize->Click.connect(guarded(*this, "frmSett.ckJFontAutoSize_Click", [this] {
        values().JLabelAutoSize = ticked(ckJFontAutoSize);
        mainwindow::UpdateJLblFont(values());
    }));
    ckJFontBold->Click.connect(guarded(*this, "frmSett.ckJFontBold_Click", [this] {
        values().JLabelFontBold = ticked(ckJFontBold);
        mainwindow::UpdateJLblFont(values());
    }));
    ckJFontItalic->Click.connect(guarded(*this, "frmSett.ckJFontItalic_Click", [this] {
        values().JLabelFontItalic = ticked(ckJFontItalic);
        mainwindow::UpdateJLblFont(values());
    }));
    cmbJNumbPos->Click.connect(guarded(*this, "frmSett.cmbJNumbPos_Click", [this] {
        values().JNumbPos = std::uint8_t(std::max(0, cmbJNumbPos->ListIndex()));
        relayout(*this, "");
    }));
    cmbJRemLevPos->Click.connect(guarded(*this, "frmSett.cmbJRemLevPos_Click", [this] {
        values().JRemLevPos = std::int16_t(std::max(0, cmbJRemLevPos->ListIndex()));
        mainwindow::TopLeds(values(), -1);
    }));
    cmbJRemLevThickness->Click.connect(guarded(*this, "frmSett.cmbJRemLevThickness_Click", [this] {
        values().JRemLevThickness = std::uint8_t(std::max(0, cmbJRemLevThickness->ListIndex()));
        mainwindow::TopLeds(values(), -1);
    }));
    ckJRemLevTrBg->Click.connect(guarded(*this, "frmSett.ckJRemLevTrBg_Click", [this] {
        values().JRemLevTrBg = ticked(ckJRemLevTrBg);
        mainwindow::TopLeds(values(), -1);
    }));
    for (ui::PictureBox* box :
         {ColFt, ColFtCB, ColPJ, ColPJF, ColPJAnotherPal, ColJRemLev, ColJRemLevBg, ColJRemLevBgPl})
        box->MouseDown.connect([this, box](int b, int, float, float) { LabelColour_MouseDown(box, b); });
    btColPJCopy->Click.connect([this] {
        Trap("frmSett.btColPJCopy_Click", [this] {
            ColPJAnotherPal->setBackColor(ColPJ->BackColor());
            values().PlayingColorAnotherPal = ColPJ->BackColor();
        });
    });
    btJRemLevColBgCopy->Click.connect(guarded(*this, "frmSett.btJRemLevColBgCopy_Click", [this] {
        ColJRemLevBgPl->setBackColor(ColJRemLevBg->BackColor());
        values().JRemLevColBgPl = ColJRemLevBg->BackColor();
        mainwindow::TopLeds(values(), -1);
    }));
}

// Ends the wait state that GridSize_Click sets up. That method returns with both lists still
// disabled, so without this call they would stay locked.
void frmSett::EndGridWait() {
    for (ui::Label* l : lblJingPerPalWait)
        l->setVisible(false);
    cmbJingCols->setEnabled(true);
    cmbJingRows->setEnabled(true);
    // Recall is on unless the grid already is 6 rows by 5 columns: 6 by 6 turns it on, 6 by 5
    // leaves it off.
    btRecallSRP->setEnabled(cmbJingRows->Text() != QLatin1String("6") ||
                            cmbJingCols->Text() != QLatin1String("5"));
}

void frmSett::GridSize_Click(bool rows) {
    if (!dialogOpen())
        return;
    Trap(rows ? "frmSett.cmbJingRows_Click" : "frmSett.cmbJingCols_Click", [this, rows] {
        // All three controls go off before the events are run below, so that no second size can be
        // picked while the first is being handled.
        btRecallSRP->setEnabled(false);
        cmbJingCols->setEnabled(false);
        cmbJingRows->setEnabled(false);
        for (ui::Label* l : lblJingPerPalWait)
            l->setVisible(true);
        picFocus->setFocus(Qt::OtherFocusReason);
        // Lets the wait labels paint before the drawing starts.
        ui::DoEvents();
        ui::ComboBox* list = rows ? cmbJingRows : cmbJingCols;
        (rows ? values().JinglesRows : values().JinglesCols) = std::uint8_t(list->Text().toInt());
        mainwindow::DrawJButtons(values(), 1);
        relayout(*this, "");
    });
}

void frmSett::btRecallSRP_Click() {
    mainwindow::MainValues& mv = windowValues();
    try {
        // RecallGridBusy is 1 for the length of the recall. It is cleared after the catch, so an
        // error cannot leave it set.
        mv.RecallGridBusy = 1;
        btRecallSRP->setEnabled(false);
        ui::DoEvents();
        // The items are looked up by text, so the recall does not depend on the number each list
        // starts with.
        cmbJingRows->setListIndex(cmbJingRows->findText(QStringLiteral("6")));
        cmbJingCols->setListIndex(cmbJingCols->findText(QStringLiteral("5")));
        for (ui::Label* l : lblJingPerPalWait)
            l->setVisible(false);
        cmbJingCols->setEnabled(true);
        cmbJingRows->setEnabled(true);
    } catch (...) {
        // The recall ends quietly.
    }
    mv.RecallGridBusy = 0;
}

void frmSett::LabelColour_MouseDown(ui::PictureBox* box, int button) {
    // Only the two bar-background boxes ignore clicks while the dialog is not open; the other six
    // act regardless.
    const bool guardedBox = box == ColJRemLevBg || box == ColJRemLevBgPl;
    if (guardedBox && !dialogOpen())
        return;
    Trap("frmSett." + box->Name().toStdString() + "_MouseDown", [&] {
        config::Settings& s = values();
        const bool dark = s.DarkMode == 1;
        struct Rule {
            ui::PictureBox* box;
            std::int32_t rightClick;
        };
        // The right-click colours are in BGR: 0xFF8000 is red 0, green 128, blue 255. The first
        // two depend on dark mode and are opposites: white and black when dark, black and white
        // when light.
        const Rule rules[] = {{ColFt, dark ? 0xFFFFFF : 0},
                              {ColFtCB, dark ? 0 : 0xFFFFFF},
                              {ColPJ, 0xC0FFC0},
                              {ColPJF, 0},
                              {ColPJAnotherPal, 0xFFFFFF},
                              {ColJRemLev, 0xFF8000},
                              {ColJRemLevBg, 0},
                              {ColJRemLevBgPl, 0}};
        std::int32_t right = 0;
        for (const Rule& r : rules)
            if (r.box == box)
                right = r.rightClick;
        // Button 2 is the right one and takes the table's colour; any other opens the colour
        // dialog, which gives back the box's own colour when cancelled. The steps below then still
        // run and store that colour.
        const std::int32_t colour = button == 2 ? right : ChooseColour(box->BackColor());
        box->setBackColor(colour);
        if (box == ColFt) {
            s.JLabelFontColor = config::SettingVariant::fromNumber(colour);
            recolourPlainButtons(*this, s, themeState(), mainwindow::frmMain::slotsInUse(s), false);
        } else if (box == ColFtCB) {
            s.JLabelFontColorCB = config::SettingVariant::fromNumber(colour);
            // Slots 0 to 99, and here those without a file are included (true), unlike the branch
            // above.
            std::vector<int> first100(100);
            for (int i = 0; i < 100; ++i)
                first100[std::size_t(i)] = i;
            recolourPlainButtons(*this, s, themeState(), first100, true);
        } else if (box == ColPJ) {
            s.PlayingColor = colour;
        } else if (box == ColPJF) {
            s.PlayingFColor = colour;
        } else if (box == ColPJAnotherPal) {
            s.PlayingColorAnotherPal = colour;
        } else if (box == ColJRemLev) {
            s.JRemLevCol = colour;
        } else if (box == ColJRemLevBg) {
            s.JRemLevColBg = colour;
        } else if (box == ColJRemLevBgPl) {
            s.JRemLevColBgPl = colour;
        }
        // Caption colours go out through ReColorizeBtn and bar colours through TopLeds. The three
        // playing colours are only stored.
        if (box == ColFt || box == ColFtCB) {
            links().ReColorizeBtn();
        } else if (box == ColJRemLev || box == ColJRemLevBg || box == ColJRemLevBgPl) {
            mainwindow::TopLeds(values(), -1);
        }
    });
}

void FillFontListOnce(frmSett& f) {
    DialogState& d = f.dialog();
    if (d.fontListFilled)
        return;
    // Set before the work, so that neither a failure nor the warning below comes again at a later
    // opening.
    d.fontListFilled = true;
    config::Settings& s = f.values();
    ui::ComboBox* c = f.cmbJLblFont;
    c->Clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // Windows lists the vertical-writing variant of a face under a leading @; those are left out.
    for (const QString& face : families)
        if (!face.startsWith('@'))
            c->AddItem(face);
    // The stored faces of a Windows install have Linux substitutes, so a Debian desktop needs no warning.
    for (const std::string& face : {s.JLabelFont, f.run().DefaultLabelFont, std::string("Arial")}) {
        // Candidates are tried in order: the stored face, the default face, then Arial. The first
        // one found is selected and ends the function.
        const QString q = QString::fromStdString(face);
        int i = c->findText(q, Qt::MatchFixedString);
        // The lookup ignores case. A face that is not in the list but is known to FontExists is
        // added and looked up again to get its index.
        if (i < 0 && !face.empty() && mainwindow::FontExists(face)) {
            c->AddItem(q);
            i = c->findText(q, Qt::MatchFixedString);
        }
        if (i >= 0) {
            c->setListIndex(i);
            return;
        }
    }
    ui::MsgBox("There is something wrong with missing fonts on your Windows installation. Jingle label font "
               "setting has been ignored!");
}

} // namespace sr::settings

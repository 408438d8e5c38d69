// The dialog's fill from the settings values, run at start (and by the reset's second start) while
// SettingsOpen is 0, so that guarded option handlers do not apply anything again.
#include "settings/dialog_fill.h"

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/startup/program_values.h"
#include "mainwindow/main_values.h"
#include "settings/colour_boxes.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

#include <algorithm>

namespace sr::settings {
namespace {

void tick(ui::CheckBox* c, int value) {
    c->setValue(value == 1 ? ui::vbChecked : ui::vbUnchecked);
}

void numbers(ui::ComboBox* c, int from, int to) {
    c->Clear();
    for (int i = from; i <= to; ++i)
        c->AddItem(QString::number(i));
}

void selectText(ui::ComboBox* c, const QString& text) {
    const int i = c->findText(text, Qt::MatchExactly);
    if (i >= 0)
        c->setListIndex(i);
}

void selectIndex(ui::ComboBox* c, int index) {
    if (index >= 0 && index < c->ListCount())
        c->setListIndex(index);
}

std::int32_t number(const config::SettingVariant& v) {
    return std::int32_t(v.toNumber());
}

} // namespace

void PrepareSettingsWindow() {
    frmSett& f = Sett();
    numbers(f.cmbHotJinglesHeight, 1, 10);
    numbers(f.cmbHotJinglesRows, 1, 2);
}

void FillSettingsDialog() {
    Trap("FillSettingsDialog (settings/dialog_fill.cpp)", [] {
        frmSett& f = Sett();
        config::Settings& s = config::settings();
        FillFrame();

        // General options.
        f.cmbLang->Clear();
        LanguageIni.LoadSectionNames();
        QStringList languages;
        for (std::int32_t i = 1; i <= LanguageIni.SectionCount(); ++i)
            languages << QString::fromStdString(LanguageIni.SectionName(i));
        languages.sort(Qt::CaseInsensitive);
        for (const QString& l : languages)
            f.cmbLang->AddItem(l);
        selectText(f.cmbLang, QString::fromStdString(s.Language));
        tick(f.ckFullScreen, s.FullScreen);
        tick(f.ckOnTop, s.AlwaysOnTop);
        tick(f.ckConfirmExit, s.ConfirmExit);
        tick(f.ckShutdownOnQuit, s.ShutdownOnQuit);
        tick(f.ckHoldExitToShutDown, s.HoldExitToShutDown);
        tick(f.ckDisplayJingleSearch, s.DisplayJingleSearch);
        tick(f.ckResultsInSearch, s.ResultsInSearch);
        f.TxtAutoClJSearch->setText(QString::number(s.AutoClJSearchSec));
        f.TxtBlinksJSearch->setText(QString::number(s.BlinksJSearch));
        tick(f.ckCenterLstPal, s.CenterLstPal);
        tick(f.ckLoopLstPal, s.LoopLstPal);
        tick(f.ckBringPalTab, s.BringLstPal);
        tick(f.ckDarkLstPal, s.DarkLstPal);
        tick(f.ckRevLstPalCol, s.RevLstPalCol);

        // Colours.
        tick(f.ckDarkMode, s.DarkMode);
        f.ColDarkFore->setBackColor(s.DarkForeColor);
        f.ColDarkBack->setBackColor(s.DarkBackColor);
        const auto& boxes = buttonColourBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            f.ButtonColourBoxes[i]->setBackColor(s.*(boxes[i].value));
        ShowColourForeCB(f);
        f.SlideShade->setValue(s.ShadeOffsetVal);
        f.SlideThreshold->setValue(s.BrightThresh);

        // Jingle buttons.
        if (f.cmbHotJinglesRows->ListCount() == 0)
            PrepareSettingsWindow();
        numbers(f.cmbJingRows, 4, 8);
        numbers(f.cmbJingCols, 4, 12);
        selectText(f.cmbJingRows, QString::number(s.JinglesRows));
        selectText(f.cmbJingCols, QString::number(s.JinglesCols));
        f.btRecallSRP->setEnabled(!(s.JinglesRows == 6 && s.JinglesCols == 5));
        selectIndex(f.cmbHotJinglesPos, s.HotJinglesPos);
        selectText(f.cmbHotJinglesRows, QString::number(s.HotJinglesRows));
        selectText(f.cmbHotJinglesHeight, QString::number(s.HotJinglesHeight));
        tick(f.ckJoinedJButtons, s.JoinedJButtons);
        selectIndex(f.cmbJLblFrmt, s.JLabelFormat);
        f.TxtJLblSep->setText(QString::fromStdString(s.JLabelSeparator));
        tick(f.ckJDispDuration, s.JDispDuration);
        tick(f.ckJU2Sp, s.JU2Sp);
        f.TxtJLblSz->setText(QString::number(s.JLabelFontSize));
        tick(f.ckJFontAutoSize, s.JLabelAutoSize);
        tick(f.ckJFontBold, s.JLabelFontBold);
        tick(f.ckJFontItalic, s.JLabelFontItalic);
        selectIndex(f.cmbJNumbPos, s.JNumbPos);
        selectIndex(f.cmbJRemLevPos, s.JRemLevPos);
        selectIndex(f.cmbJRemLevThickness, s.JRemLevThickness);
        tick(f.ckJRemLevTrBg, s.JRemLevTrBg);
        f.ColFt->setBackColor(number(s.JLabelFontColor));
        f.ColFtCB->setBackColor(number(s.JLabelFontColorCB));
        f.ColPJ->setBackColor(s.PlayingColor);
        f.ColPJF->setBackColor(s.PlayingFColor);
        f.ColPJAnotherPal->setBackColor(s.PlayingColorAnotherPal);
        f.ColJRemLev->setBackColor(s.JRemLevCol);
        f.ColJRemLevBg->setBackColor(s.JRemLevColBg);
        f.ColJRemLevBgPl->setBackColor(s.JRemLevColBgPl);

        // Number fields of the meters and the other tabs.
        f.TxtVUPeakDelay->setText(QString::fromStdString(s.VUPeakDelay.toText()));
        f.TxtVUMid->setText(QString::fromStdString(s.VUMid.toText()));
        f.TxtVUHi->setText(QString::fromStdString(s.VUHi.toText()));
        f.TxtWarTim->setText(QString::number(s.RemainWarn));
        if (s.AutoMixTime > 5000)
            s.AutoMixTime = 5000;
        f.TxtAmix->setText(QString::number(s.AutoMixTime));
        f.SlideAmix->setValue(s.AutoMixTime);

        // Display, meters and MIDI lists the main fill leaves alone.
        selectIndex(f.cmbBlinkTarget, s.BlinkTarget);
        f.SlideVU->setValue(std::clamp(int(s.VUspeed), 1, 10) -
                            11); // a speed past the scale shows at its end
        MIDIDeviceChoicesChanged();
    });
}

} // namespace sr::settings

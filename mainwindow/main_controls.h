#pragma once
// The main window's fixed controls around the grid, as typed members set where the design makes them, so
// a renamed or missing control fails to compile where it is used. Arrays of the design are arrays here,
// at the design's indexes.
//
// Thread contract: user-interface thread only.
#include <array>

#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

namespace peakbar {
class Glowbar;
}

namespace sr::mainwindow {

struct MainControls {
    // The panel.
    ui::PictureBox* fraPanel = nullptr;
    ui::Shape* fraPanelBorder = nullptr;
    ui::lvButtons_H *btUp = nullptr, *btSearch = nullptr, *btDn = nullptr;
    ui::lvButtons_H *ckAutoRep = nullptr, *ckTouch = nullptr, *ckAutoMix = nullptr;
    ui::lvButtons_H *btExit = nullptr, *btStop = nullptr;

    // The display.
    ui::PictureBox* picDispBack = nullptr;
    ui::Label *lblPosMinC = nullptr, *lblPosMinD = nullptr, *lblPosMin = nullptr, *lblPosSecD = nullptr,
              *lblPosSecU = nullptr, *lblPosMisD = nullptr, *lblPosMisC = nullptr;
    ui::Label *sepms = nullptr, *sepsd = nullptr;
    std::array<ui::Label*, 3> lblClock{}; // the clock glyph, AM, PM
    ui::Label *lblTa = nullptr, *lblErr = nullptr;
    std::array<ui::Label*, 2> lblPlayMode{};
    ui::Label *txtDisPal = nullptr, *lblDispMessage = nullptr, *lblDate = nullptr, *lblTime = nullptr;
    ui::Label *lblMIDIIcon = nullptr, *lblMIDIDevice = nullptr;
    std::array<ui::Label*, 2> lblMIDILed{};

    // The tabs.
    std::array<ui::PictureBox*, 4> fraTab{};
    std::array<ui::Shape*, 4> fraTabBorder{};
    std::array<ui::lvButtons_H*, 4> ckTab{};
    // Palettes.
    ui::lvButtons_H *ckAssign = nullptr, *btSave = nullptr, *btDelPal = nullptr, *btNew = nullptr;
    ui::ListBox* lstPal = nullptr;
    ui::TextBox* txtSave = nullptr;
    ui::Label* PalNameCar = nullptr;
    // Time announce.
    ui::lvButtons_H *ckTmAnn = nullptr, *ckTmAnnAM = nullptr, *b_tmAnJin = nullptr, *b_tmAnJinAM = nullptr;
    ui::PictureBox *fx_LEDtmAnJin = nullptr, *loop_LEDtmAnJin = nullptr, *seq_LEDtmAnJin = nullptr;
    ui::Label *lblMinute = nullptr, *lblSecond = nullptr, *lblDelay = nullptr;
    ui::TextBox *DTMinute = nullptr, *DTSecond = nullptr, *DTDelay = nullptr;
    ui::UpDown *UpDownDTMinute = nullptr, *UpDownDTSecond = nullptr, *UpDownDTDelay = nullptr;
    ui::lvButtons_H* btPlus5 = nullptr;
    // Play ext. source.
    ui::Label* lblRemLoc = nullptr;
    ui::ComboBox* cmbStream = nullptr;
    ui::Label* lblVoleLive = nullptr;
    ui::lvButtons_H* btCoefVolLive = nullptr;
    ui::Label* lblVolLive = nullptr;
    ui::Slider* SlideVolLive = nullptr;
    ui::CheckBox *ckAutoDuckLive = nullptr, *ckNoAutomixLive = nullptr;
    ui::lvButtons_H *ckPlayStream = nullptr, *ckMixByTa = nullptr, *btRemUrl = nullptr;
    ui::TextBox* txtConDisp = nullptr;
    // Options: the tools with their lamps, and the settings.
    ui::lvButtons_H *ckPlayStopI = nullptr, *ckAutoRepI = nullptr, *ckTouchI = nullptr, *ckNoStopI = nullptr;
    ui::lvButtons_H *ckLoopI = nullptr, *ckFXI = nullptr, *ckColorI = nullptr, *btSettings = nullptr;
    ui::PictureBox *ps_LED = nullptr, *ar_LED = nullptr, *tc_LED = nullptr, *ns_LED = nullptr,
                   *lp_LED = nullptr, *sq_LED = nullptr, *fx_LED = nullptr;

    // The microphone frame.
    ui::PictureBox* fraMic = nullptr;
    ui::Shape* fraMicBorder = nullptr;
    ui::lvButtons_H *btMicTO = nullptr, *btMicPush = nullptr;
    ui::PictureBox* MicOL = nullptr;

    // The minimal view's strip and its hidden width carriers, one per optional element at its kStripBits
    // position: element 1 is in the design, the window's load makes the others from it.
    ui::PictureBox* fraTabMin = nullptr;
    ui::Shape* fraTabMinBorder = nullptr;
    std::array<ui::lvButtons_H*, 8> MinBt{};

    // The level meters.
    ui::PictureBox* fraVu = nullptr;
    ui::Shape* fraVUBorder = nullptr;
    ::peakbar::Glowbar *VuL = nullptr, *VuR = nullptr;
    ui::Label *lblL = nullptr, *lblR = nullptr, *lblVUSrc = nullptr;

    // The main window's own: the grid's frames, the size grips and the start-up cover (nullptr on the
    // windows tests build around the controls above).
    ui::PictureBox *fraJingles = nullptr, *fraHotJingles = nullptr;
    ui::Shape *fraJinglesBorder = nullptr, *fraHotJinglesBorder = nullptr;
    std::array<ui::PictureBox*, 8> picSizeGrip{};
    ui::PictureBox* picMask = nullptr;

    // The remaining time's digits and separators, left to right.
    std::array<ui::Label*, 9> timeDigits() const {
        return {lblPosMinC, lblPosMinD, lblPosMin,  sepms,     lblPosSecD,
                lblPosSecU, sepsd,      lblPosMisD, lblPosMisC};
    }
};

} // namespace sr::mainwindow

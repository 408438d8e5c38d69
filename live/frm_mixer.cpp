/*
 * Builds the audio devices window and ties its controls to the player's settings and the audio
 * graph. The constructor creates the controls, then connects their events; Fill later copies the
 * settings into them and stacks the frames. After that an event handler stores the new value and,
 * for devices and output volumes, changes the running graph too. The engine fills the device lists
 * through MixerDeviceLists, with engineFilling raised so that its selections are not taken for the
 * user's. ShowMixer sets grid.MixerOpen to 1 and btOK_Click sets it back to 0; several handlers do
 * nothing in between closing and reopening.
 */
#include "live/frm_mixer.h"

#include <algorithm>
#include <utility>

#include "audio/audio_devices.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/widgets/scrolled_panel.h"
#include "core/widgets/window_utils.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/window_actions.h"
#include "platform/error/vb_error.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/geometry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_ops.h"

namespace sr::live {
namespace {

constexpr const char* kSite = "frmMixer";
constexpr double kRow = 390;     // one slider row of the panel
constexpr double kFrameGap = 15; // between the stacked frames

// The procedure comes with its leading dot: ".Form_Load" gives "frmMixer.Form_Load", the name
// handed to Trap with each handler's body.
std::string site(const char* procedure) {
    return std::string(kSite) + procedure;
}

QString percent(int v) {
    return QString::number(v) + QStringLiteral(" %");
}

QString ms(int v) {
    return QString::number(v) + QStringLiteral(" ms");
}

// The label of the shared slider for ducking mode `mode`.
std::string fadeInAdvanceCaption(int mode) {
    // The language text holds one caption per mode, separated by commas: with "A,B", mode 0 takes
    // "A" and mode 1 takes "B". A missing or empty item falls through to the English caption
    // below. The mode must not be negative, as just the upper bound is tested.
    const QStringList items = QString::fromStdString(mainwindow::LangText("mixLblFadeInAdvance")).split(',');
    if (mode < items.size() && !items[mode].isEmpty())
        return items[mode].toStdString();
    return mode == 1 ? "Fade-in advance" : "Level threshold";
}

// Creates a control under its design name and places it. The index tells apart controls that share
// a name, such as the two cmbDev lists; -1 marks a control that stands alone.
template <class T>
T* put(frmMixer& f, const char* name, QWidget* in, double left, double top, double width, double height,
       int index = -1) {
    T* c = f.add<T>(QString::fromLatin1(name), index, in);
    c->Move(left, top, width, height);
    return c;
}

ui::Label* label(frmMixer& f, const char* name, QWidget* in, double left, double top, double width,
                 const char* caption, int index = -1) {
    auto* l = put<ui::Label>(f, name, in, left, top, width, 255, index);
    l->setCaption(QString::fromUtf8(caption));
    l->setBackStyle(0);
    return l;
}

ui::Label* heading(frmMixer& f, const char* name, QWidget* in, double top, const char* caption) {
    auto* l = label(f, name, in, 120, top, 6400, caption);
    l->setFontBold(true);
    return l;
}

// The slider is 375 high and a label 255, so starting it (375 - 255) / 2 = 60 higher centres it on
// the label given the same top. It ends at 2040 + 3840 = 5880, which leaves 60 before the value
// label at 5940.
ui::Slider* slider(frmMixer& f, const char* name, QWidget* in, double top, int min, int max, int index = -1) {
    auto* s = put<ui::Slider>(f, name, in, 2040, top - 60, 3840, 375, index);
    s->setMin(min);
    s->setMax(max);
    return s;
}

ui::Label* valueLabel(frmMixer& f, const char* name, QWidget* in, double top, int index = -1) {
    return label(f, name, in, 5940, top, 840, "", index);
}

ui::ComboBox* list(frmMixer& f, const char* name, QWidget* in, double left, double top, double width,
                   int index = -1) {
    auto* c = put<ui::ComboBox>(f, name, in, left, top, width, 315, index);
    c->setStyle(2);
    return c;
}

// The top of 0 is provisional: Fill stacks the frames once it knows which of them show.
ui::Frame* frame(frmMixer& f, const char* name, double height, const char* caption) {
    auto* fr = put<ui::Frame>(f, name, f.picIntFrame, 120, 0, 6900, height);
    fr->setCaption(QString::fromUtf8(caption));
    return fr;
}

// A stored value past the slider's scale shows at the scale's end.
void showValue(ui::Slider* s, ui::Label* l, int position, const QString& text) {
    // Just the thumb is clamped. The label shows the text as given and the setting is left alone,
    // so a stored 5000 ms on a scale ending at 300 puts the thumb at the end and still reads "5000
    // ms".
    s->setValue(std::clamp(position, s->Min(), s->Max()));
    l->setCaption(text);
}

// What screen readers call the controls that show no caption of their own.
void nameControls(frmMixer& f) {
    // Reads captions as well as pointers, so the controls and their captions must be in place
    // first; build therefore calls this as its last step.
    for (std::size_t i = 0; i < 2; ++i) {
        ui::nameBy(f.cmbDev[i], f.lblDevice[i]);
        ui::nameBy(f.SlideVolIn[i], f.lblVolIn[i]);
        // The two output rows share their volume caption: the device tells them apart.
        ui::setSpokenName(f.SlideVolDevice[i], ui::nameFromLabel(f.lblDevice[i]->Caption()) +
                                                   QStringLiteral(": ") +
                                                   ui::nameFromLabel(f.lblVol[i]->Caption()));
    }
    ui::nameBy(f.cmbInDev, f.lblDeviceIn);
    ui::nameBy(f.cmbAutoDuckMode, f.lblAutoDuckMode);
    for (auto [slider, label] :
         {std::pair{f.SlideTOThresh, f.lblThreshold}, std::pair{f.SlideTORelease, f.lblRelease},
          std::pair{f.SlideFadeOutSpeed, f.lblFadeOutSpeed}, std::pair{f.SlideFadeInSpeed, f.lblFadeInSpeed},
          std::pair{f.SlideFadeInAdvance, f.lblFadeInAdvance}, std::pair{f.SlideAttnVol, f.lblAttn}})
        ui::nameBy(slider, label);
    ui::setSpokenName(f.cmbFreq, QStringLiteral("Internal mixers samplerate"));
    ui::setSpokenName(f.ucScrollbarV, f.lblAudioDev->Caption());
}

} // namespace

// build has to come first: connectControls dereferences the control pointers that build sets.
frmMixer::frmMixer(LiveSourceState& state) : ui::Form(QStringLiteral("frmMixer")), m_live(state) {
    build();
    connectControls();
}

void frmMixer::build() {
    setCaption(QStringLiteral("  Audio devices"));
    setFixedToolWindow();
    setFontSize(8);
    // The viewport opens with the device-memory row whole: a row cut at its edge reads as a broken window.
    picIntContainer = put<ui::PictureBox>(*this, "picIntContainer", this, 0, 0, 7125, 6015);
    picIntContainer->setBorderStyle(0);
    // Lies over the viewport's right edge: 6870 + 255 = 7125, the viewport's width. Form_Load
    // raises it for that reason.
    ucScrollbarV = put<ui::ucScrollbar>(*this, "ucScrollbarV", this, 6870, 0, 255, 6015);
    ucScrollbarV->setOrientation(Qt::Vertical);
    // The panel is designed beside the viewport; the load moves it in.
    picIntFrame = put<ui::PictureBox>(*this, "picIntFrame", this, 0, 6500, 7335, 10455);
    picIntFrame->setBorderStyle(0);
    // A tiny control that can take the focus, so that there is a place to put it when it should
    // leave a list.
    picFocus = put<ui::PictureBox>(*this, "picFocus", picIntFrame, 7020, 60, 60, 60);
    picFocus->setBorderStyle(0);
    picFocus->setFocusPolicy(Qt::StrongFocus);
    btOK = put<ui::lvButtons_H>(*this, "btOK", this, 120, 6105, 6885, 375);
    btOK->setCaption(QStringLiteral("Close"));

    QWidget* p = picIntFrame;
    ckDeviceSingle = put<ui::CheckBox>(*this, "ckDeviceSingle", p, 240, 120, 6700, 255);
    ckDeviceSingle->setCaption(
        QStringLiteral("Single output (no aux. output, no input, no internal mixers)"));

    frmOutputs = frame(*this, "frmOutputs", 1890, "Output devices");
    const char* deviceCaptions[2] = {"Main device", "Auxiliary device"};
    for (int i = 0; i < 2; ++i) {
        // Each device takes two rows, the list and its volume, 750 in all: the lists stand at 330
        // and 1080, the sliders' rows at 720 and 1470. Fill takes the same 750 off the frame's
        // height when the auxiliary device is hidden.
        const double top = 330 + i * 750;
        // The label sits 30 below the top of its list because the list is 315 high and the label
        // 255, which centres one on the other.
        lblDevice[std::size_t(i)] =
            label(*this, "lblDevice", frmOutputs, 120, top + 30, 1860, deviceCaptions[i], i);
        cmbDev[std::size_t(i)] = list(*this, "cmbDev", frmOutputs, 2040, top, 4740, i);
        lblVol[std::size_t(i)] =
            label(*this, "lblVol", frmOutputs, 120, top + kRow, 1860, "Output volume", i);
        SlideVolDevice[std::size_t(i)] = slider(*this, "SlideVolDevice", frmOutputs, top + kRow, 0, 100, i);
        lblVolDeviceVal[std::size_t(i)] = valueLabel(*this, "lblVolDeviceVal", frmOutputs, top + kRow, i);
    }

    frmInput = frame(*this, "frmInput", 2130, "Input device");
    ckInputEnable = put<ui::CheckBox>(*this, "ckInputEnable", frmInput, 120, 300, 1800, 255);
    ckInputEnable->setCaption(QStringLiteral("Enabled"));
    lblDeviceIn = label(*this, "lblDeviceIn", frmInput, 120, 690, 1860, "Device");
    cmbInDev = list(*this, "cmbInDev", frmInput, 2040, 660, 4740);
    const char* inCaptions[2] = {"Volume to main", "Volume to auxiliary"};
    for (int i = 0; i < 2; ++i) {
        const double top = 1080 + i * kRow;
        lblVolIn[std::size_t(i)] = label(*this, "lblVolIn", frmInput, 120, top, 1860, inCaptions[i], i);
        // The input scale runs to 200 percent, twice that of the outputs; the value still fits the
        // unsigned byte it is stored in.
        SlideVolIn[std::size_t(i)] = slider(*this, "SlideVolIn", frmInput, top, 0, 200, i);
        lblVolDeviceInVal[std::size_t(i)] = valueLabel(*this, "lblVolDeviceInVal", frmInput, top, i);
    }
    ckVolInLink = put<ui::CheckBox>(*this, "ckVolInLink", frmInput, 2040, 1800, 1800, 255);
    ckVolInLink->setCaption(QStringLiteral("Link"));

    frmMixerFreq = frame(*this, "frmMixerFreq", 720, "Internal mixers samplerate");
    cmbFreq = put<ui::ComboBox>(*this, "cmbFreq", frmMixerFreq, 240, 300, 1200, 315);
    // Style 0 leaves the text open to typing, unlike the style 2 given by list(), which is why
    // cmbFreq_Click checks that the text is a number.
    cmbFreq->setStyle(0);
    lblHz = label(*this, "lblHz", frmMixerFreq, 1500, 330, 480, "Hz");
    lblFreqChg = label(*this, "lblFreqChg", frmMixerFreq, 2040, 330, 4740,
                       "Restart is required to apply the new parameter");
    // Stays hidden here, but its caption is the text of the restart messages, so it has to be kept
    // and translated like the visible labels.
    lblFreqChg->setVisible(false);

    frmSavDevBy = frame(*this, "frmSavDevBy", 720, "");
    lblSavDevBy = label(*this, "lblSavDevBy", frmSavDevBy, 120, 150, 6600,
                        "Se souvenir des p\u00e9riph\u00e9riques par leur");
    optDevBy[0] = put<ui::OptionButton>(*this, "optDevBy", frmSavDevBy, 360, 420, 3960, 255, 0);
    optDevBy[0]->setCaption(QString::fromUtf8("position dans la liste d\u00e9roulante"));
    optDevBy[1] = put<ui::OptionButton>(*this, "optDevBy", frmSavDevBy, 4440, 420, 2340, 255, 1);
    optDevBy[1]->setCaption(QStringLiteral("name"));

    frmAutoDuck = frame(*this, "frmAutoDuck", 3930, "Talk over and Auto-ducking");
    QWidget* d = frmAutoDuck;
    // Its captions are longer than the device rows' in French: its controls stand further right.
    constexpr double kDuckColumn = 2400, kDuckLabel = kDuckColumn - 300;
    lblTalkOver = heading(*this, "lblTalkOver", d, 300, "Talk over settings");
    lblThreshold = label(*this, "lblThreshold", d, 240, 660, kDuckLabel, "Threshold");
    SlideTOThresh = slider(*this, "SlideTOThresh", d, 660, 0, 100);
    lblTOThresh = valueLabel(*this, "lblTOThresh", d, 660);
    lblRelease = label(*this, "lblRelease", d, 240, 1050, kDuckLabel, "Delay before release");
    SlideTORelease = slider(*this, "SlideTORelease", d, 1050, 1, 300);
    lblTORelease = valueLabel(*this, "lblTORelease", d, 1050);
    lblOtherSources = heading(*this, "lblOtherSources", d, 1500, "Auto-ducking settings");
    lblAutoDuckMode = label(*this, "lblAutoDuckMode", d, 240, 1890, kDuckLabel, "Auto-ducking mode");
    cmbAutoDuckMode = list(*this, "cmbAutoDuckMode", d, kDuckColumn, 1860, 6780 - kDuckColumn);
    lblFadeOutSpeed = label(*this, "lblFadeOutSpeed", d, 240, 2280, kDuckLabel, "Fade-out speed");
    lblDuration[0] = label(*this, "lblDuration", d, 240, 2490, 1740, "Duration", 0);
    SlideFadeOutSpeed = slider(*this, "SlideFadeOutSpeed", d, 2340, 5, 50);
    lblFadeOutSpeedVal = valueLabel(*this, "lblFadeOutSpeedVal", d, 2340);
    lblFadeInSpeed = label(*this, "lblFadeInSpeed", d, 240, 2760, kDuckLabel, "Fade-in speed");
    lblDuration[1] = label(*this, "lblDuration", d, 240, 2970, 1740, "Duration", 1);
    SlideFadeInSpeed = slider(*this, "SlideFadeInSpeed", d, 2820, 5, 100);
    lblFadeInSpeedVal = valueLabel(*this, "lblFadeInSpeedVal", d, 2820);
    lblFadeInAdvance = label(*this, "lblFadeInAdvance", d, 240, 3270, kDuckLabel, "Fade-in advance");
    SlideFadeInAdvance = slider(*this, "SlideFadeInAdvance", d, 3270, 0, 100);
    lblFadeInAdvanceVal = valueLabel(*this, "lblFadeInAdvanceVal", d, 3270);
    lblAttn = label(*this, "lblAttn", d, 240, 3630, kDuckLabel, "Attenuation");
    SlideAttnVol = slider(*this, "SlideAttnVol", d, 3630, 0, 100);
    lblAttnVol = valueLabel(*this, "lblAttnVol", d, 3630);
    // The last slider spans 3570 to 3945, past the 3930 the frame was created with; 4020 leaves 75
    // beneath it.
    frmAutoDuck->setHeight(4020);
    // slider() placed these at the common column of 2040. They move to 2400 and narrow to 5880 -
    // 2400 = 3480, which keeps their right edge at 5880, clear of the value labels.
    for (ui::Slider* s : {SlideTOThresh, SlideTORelease, SlideFadeOutSpeed, SlideFadeInSpeed,
                          SlideFadeInAdvance, SlideAttnVol}) {
        s->setLeft(kDuckColumn);
        s->setWidth(5880 - kDuckColumn);
    }
    for (ui::Label* l : {lblDuration[0], lblDuration[1]})
        l->setFontSize(7);

    // Not shown on the form: nameControls takes its caption as the spoken name of the scroll bar.
    lblAudioDev = label(*this, "lblAudioDev", this, 0, 0, 1500, "Audio devices");
    lblAudioDev->setVisible(false);
    for (ui::Slider* s :
         {SlideVolDevice[0], SlideVolDevice[1], SlideVolIn[0], SlideVolIn[1], SlideTOThresh, SlideTORelease,
          SlideFadeOutSpeed, SlideFadeInSpeed, SlideFadeInAdvance, SlideAttnVol})
        s->setThumbPicture(ui::thumbPicture(s == SlideVolDevice[0] || s == SlideVolDevice[1] ? 112 : 104));
    // Sets the pace only; ShowMixer starts the timer and btOK_Click stops it.
    Timer1.setInterval(500);
    nameControls(*this);
}

void frmMixer::connectControls() {
    for (int i = 0; i < 2; ++i) {
        cmbDev[std::size_t(i)]->Click.connect([this, i] { cmbDev_Click(i); });
        SlideVolDevice[std::size_t(i)]->Scroll.connect([this, i](int p) { SlideVolDevice_Scroll(i, p); });
        SlideVolDevice[std::size_t(i)]->DblClick.connect([this, i] { SlideVolDevice_DblClick(i); });
        SlideVolIn[std::size_t(i)]->Scroll.connect([this, i](int p) { SlideVolIn_Scroll(i, p); });
        SlideVolIn[std::size_t(i)]->DblClick.connect([this, i] { SlideVolIn_DblClick(i); });
        optDevBy[std::size_t(i)]->Click.connect([this, i] { optDevBy_Click(i); });
    }
    ckInputEnable->Click.connect([this] { ckInputEnable_Click(); });
    cmbInDev->Click.connect([this] { cmbInDev_Click(); });
    ckVolInLink->Click.connect([this] { ckVolInLink_Click(); });
    cmbFreq->Click.connect([this] { cmbFreq_Click(); });
    ckDeviceSingle->Click.connect([this] { ckDeviceSingle_Click(); });
    cmbAutoDuckMode->Click.connect([this] { cmbAutoDuckMode_Click(); });
    btOK->Click.connect([this] { btOK_Click(); });
    Timer1.Tick = [this] { Timer1_Timer(); };
    ucScrollbarV->Change.connect([this] { ucScrollbarV_Change(); });
    // Moving the pointer over the panel parks the focus, which locks a list the user has just left
    // and gives the wheel back to the panel.
    picIntFrame->MouseMove.connect([this](int, int, float, float) { SetPicFocus(); });

    // Talk-over and ducking sliders: a move stores the value, a double click puts the default back.
    struct Row {
        ui::Slider* slider;
        ui::Label* label;
        int scale;   // stored value = position x scale
        bool millis; // label in ms, else in %
        int defaultPosition;
        std::function<void(int)> store;
        const char* scrollSite;
        const char* dblClickSite;
    };
    // Shared ownership keeps the table alive for the handlers, which run long after this method
    // has returned. They hold the pointer and a row number, not a reference to a local.
    auto rows = std::make_shared<std::vector<Row>>(std::vector<Row>{
        {SlideTOThresh, lblTOThresh, 1, false, 15, [this](int v) { S().InTOThresh = std::int16_t(v); },
         ".SlideTOThresh_Scroll", ".SlideTOThresh_DblClick"},
        {SlideTORelease, lblTORelease, 10, true, 50,
         [this](int v) {
             S().InTORelease = std::int16_t(v);
             // The release timer takes the new delay at once; storing the setting alone would
             // leave it on the old interval.
             m_live.mixerLinks.TimerTOrelease().setInterval(v);
         },
         ".SlideTORelease_Scroll", ".SlideTORelease_DblClick"},
        {SlideFadeOutSpeed, lblFadeOutSpeedVal, 10, true, 20,
         [this](int v) { S().FadeOutSpeed = std::int16_t(v); }, ".SlideFadeOutSpeed_Scroll",
         ".SlideFadeOutSpeed_DblClick"},
        {SlideFadeInSpeed, lblFadeInSpeedVal, 10, true, 50,
         [this](int v) { S().FadeInSpeed = std::int16_t(v); }, ".SlideFadeInSpeed_Scroll",
         ".SlideFadeInSpeed_DblClick"},
        {SlideAttnVol, lblAttnVol, 1, false, 15, [this](int v) { S().AttnVol = std::int16_t(v); },
         ".SlideAttnVol_Scroll", ".SlideAttnVol_DblClick"},
    });
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const Row& r = (*rows)[k];
        // One path for a move and a double click. The stored value is the position times the
        // scale: the release slider at 50 stores 500 and shows "500 ms", while the threshold at 15
        // stores 15 and shows "15 %". The slider ranges times the scale stay at 3000 or less, well
        // inside 16 bits.
        auto apply = [rows, k](int position) {
            const Row& row = (*rows)[k];
            const int v = position * row.scale;
            row.store(v);
            row.label->setCaption(row.millis ? ms(v) : percent(v));
        };
        r.slider->Scroll.connect(
            [apply, rows, k](int p) { Trap(site((*rows)[k].scrollSite), [&] { apply(p); }); });
        r.slider->DblClick.connect([apply, rows, k] {
            Trap(site((*rows)[k].dblClickSite), [&] {
                const Row& row = (*rows)[k];
                // The thumb is moved first, then apply stores the default and writes the label, so
                // the three agree.
                row.slider->setValue(row.defaultPosition);
                apply(row.defaultPosition);
            });
        });
    }
    // The shared slider edits the level threshold (mode 0) or the fade-in advance (mode 1).
    SlideFadeInAdvance->Scroll.connect([this](int p) {
        Trap(site(".SlideFadeInAdvance_Scroll"), [&] {
            if (S().AutoDuckMode == 1) {
                S().FadeInAdvance = p * 10;
                lblFadeInAdvanceVal->setCaption(ms(p * 10));
            } else {
                S().AutoDuckThreshold = std::uint8_t(std::clamp(p, 0, 100));
                lblFadeInAdvanceVal->setCaption(percent(p));
            }
        });
    });
    SlideFadeInAdvance->DblClick.connect([this] {
        Trap(site(".SlideFadeInAdvance_DblClick"), [&] {
            if (S().AutoDuckMode == 1) {
                // Position 50 stands for the 500 ms stored on the next line; in the other mode the
                // position and the stored percentage are the same 15.
                SlideFadeInAdvance->setValue(50);
                S().FadeInAdvance = 500;
                lblFadeInAdvanceVal->setCaption(ms(500));
            } else {
                SlideFadeInAdvance->setValue(15);
                S().AutoDuckThreshold = 15;
                lblFadeInAdvanceVal->setCaption(percent(15));
            }
        });
    });
    // The lists change only while focused, so a wheel turn over the panel scrolls it.
    for (ui::ComboBox* c : {cmbDev[0], cmbDev[1], cmbInDev, cmbFreq, cmbAutoDuckMode}) {
        c->GotFocus.connect([c] { c->setLocked(false); });
        c->LostFocus.connect([c] { c->setLocked(true); });
    }
}

// Moves the panel into the viewport so that the viewport clips it and scrolling can shift it. The
// client height is 375 + 6015 + 315 = 6705 by the design sizes, which leaves 225 below the Close
// button, whose lower edge is at 6480.
void frmMixer::Form_Load() {
    Trap(site(".Form_Load"), [this] {
        ui::geometry::setContainer(picIntFrame, picIntContainer);
        picIntFrame->Move(-60, 0);
        // The bar and the viewport are siblings that overlap, so the bar must be on top to be seen
        // and clicked.
        ucScrollbarV->raise();
        setWidth(picIntContainer->Width());
        setHeight(btOK->Height() + picIntContainer->Height() + 315); // the client area
        reachByKeyboard();
    });
}

// Asks for the settings on each call instead of keeping a reference, so the handlers work on
// whatever the links currently return.
config::Settings& frmMixer::S() const {
    return m_live.mixerLinks.playerSettings();
}

bool frmMixer::mixerOpen() const {
    return m_live.context.grid.MixerOpen == 1;
}

// True for a choice made by the user in the open window. Handlers that would restart a device or
// rewrite the remembered one test this, since the engine's own list changes can raise Click too.
bool frmMixer::userChoice() const {
    return mixerOpen() && !engineFilling;
}

// Shows whatever text it is given, not just restart texts, and waits until the user has closed the
// box.
void frmMixer::restartNotice(const std::string& text) {
    ui::MsgBox(QString::fromStdString(text), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Stingrack"),
               this);
}

// Switches output i to the chosen device, or puts the list back when both outputs would use the
// same one. Nothing is stored or restarted in either of the early returns.
void frmMixer::cmbDev_Click(int i) {
    if (!userChoice() || m_puttingBack)
        return;
    Trap(site(".cmbDev_Click"), [this, i] {
        // The mode in use counts here, not the checkbox: a newly ticked or cleared choice waits
        // for the restart.
        if (S().DeviceSingleActive == 1) {
            restartNotice(lblFreqChg->Caption().toStdString());
            return;
        }
        audio::AudioGraph& g = m_live.context.graph;
        ui::ComboBox* mine = cmbDev[std::size_t(i)];
        // Equal positions mean the same device, as both lists name the devices in the same order.
        // Two lists without a selection, both at -1, are not a clash.
        if (cmbDev[0]->ListIndex() >= 0 && cmbDev[0]->ListIndex() == cmbDev[1]->ListIndex()) {
            ui::MsgBox(QString::fromStdString(mine->Text().toStdString() + "\r\n" +
                                              mainwindow::LangText("sSameDevices")),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Stingrack"), this);
            // Back on the devices in use, which keep playing: putting a list back starts nothing.
            m_puttingBack = true;
            // The destructor lowers the flag on the way out even if a call below throws; left up,
            // it would make the device lists ignore the user from then on.
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{m_puttingBack};
            // OutDevice counts from 1 and the lists from 0, so device 3 is entry 2. An auxiliary
            // OutDevice of 0 means no device and has no such entry; the next step deals with it.
            if (i == 0)
                cmbDev[0]->setListIndex(g.OutDevice[0] - 1);
            else if (g.OutDevice[1] > 0)
                cmbDev[1]->setListIndex(g.OutDevice[1] - 1);
            // Still equal when the auxiliary output had no device to go back to: its last entry,
            // the one for no device, is selected instead.
            if (cmbDev[0]->ListIndex() == cmbDev[1]->ListIndex())
                cmbDev[1]->setListIndex(cmbDev[1]->ListCount() - 1);
            return;
        }
        // The order matters: the output is freed before OutDevice is overwritten, and bassini is
        // called once the new number is in place.
        audio::FreeOutp(g, std::uint8_t(i));
        const int index = mine->ListIndex();
        // With four auxiliary entries, three devices and "no device", entry 1 gives device 2 and
        // entry 3 gives 0. The main list has no such closing entry, so its last one is an ordinary
        // device.
        g.OutDevice[std::size_t(i)] = std::int16_t(i == 1 && index == mine->ListCount() - 1 ? 0 : index + 1);
        audio::bassini(m_live.context.engineShared, std::uint8_t(i));
        // Writes just the form of the choice that SavDevBy asks for; optDevBy_Click writes the
        // other one when the user changes over.
        if (S().SavDevBy == "ID")
            (i == 0 ? S().Device : S().DeviceAux) = g.OutDevice[std::size_t(i)];
        else
            (i == 0 ? S().DeviceName : S().DeviceAuxName) = mine->Text().toStdString();
        Installed(m_live.context.grid.actions).FormDraw("init");
    });
}

// Applies the volume to the running output, then stores and shows it. The main volume also goes to
// the settings window, which displays the same value; the auxiliary one has no counterpart there.
void frmMixer::SlideVolDevice_Scroll(int i, int position) {
    Trap(site(".SlideVolDevice_Scroll"), [this, i, position] {
        const int p = std::clamp(position, 0, 100);
        if (i == 0) {
            audio::SetMainVolume(m_live.context.graph, p, S().DeviceSingleActive == 1, 50);
            m_live.mixerLinks.showSettingsVolume(p);
        } else {
            audio::SlideAuxVolume(m_live.context.graph, p, 50);
        }
        S().DeviceVolume[i] = std::uint8_t(p);
        lblVolDeviceVal[std::size_t(i)]->setCaption(percent(p));
    });
}

void frmMixer::SlideVolDevice_DblClick(int i) {
    Trap(site(".SlideVolDevice_DblClick"), [this, i] {
        SlideVolDevice[std::size_t(i)]->setValue(100);
        // Calls the handler directly, so the volume is applied and stored without relying on
        // setValue to raise Scroll.
        SlideVolDevice_Scroll(i, 100);
    });
}

// Display only, for a main volume changed elsewhere: it neither touches the output nor stores the
// setting.
void frmMixer::ShowMainVolume(int percentValue) {
    SlideVolDevice[0]->setValue(percentValue);
    lblVolDeviceVal[0]->setCaption(percent(percentValue));
}

// Opens or closes the microphone and shows or hides its frame on the main window to match. The
// test on MixerOpen keeps the tick set by Fill before the window is shown from opening the device.
void frmMixer::ckInputEnable_Click() {
    if (!mixerOpen())
        return;
    Trap(site(".ckInputEnable_Click"), [this] {
        QWidget* mic = mainwindow::GridControls(m_live.context.grid).fraMic;
        if (ckInputEnable->Value() == ui::vbChecked) {
            audio::OpenMic(m_live.context.graph, S());
            S().InputEnabled = 1;
            // The frame pointer can be null, in which case the microphone is switched all the
            // same.
            if (mic)
                mic->setVisible(true);
        } else {
            audio::CloseMic(m_live.context.graph);
            S().InputEnabled = 0;
            if (mic)
                mic->setVisible(false);
            // Starts the talk-over release timer, as the closed microphone can no longer give the
            // signal that ends a talk-over.
            m_live.mixerLinks.TimerTOrelease().setEnabled(true);
        }
        Installed(m_live.context.grid.actions).FormDraw("init");
    });
}

void frmMixer::cmbInDev_Click() {
    if (!userChoice())
        return;
    Trap(site(".cmbInDev_Click"), [this] {
        // The input is stored as the plain list position, counted from 0, unlike OutDevice.
        // Position and name are both kept, and before OpenMic, which is handed these settings.
        S().DeviceIn = std::int16_t(cmbInDev->ListIndex());
        S().DeviceInName = cmbInDev->Text().toStdString();
        audio::CloseMic(m_live.context.graph);
        audio::OpenMic(m_live.context.graph, S());
    });
}

void frmMixer::SlideVolIn_Scroll(int i, int position) {
    Trap(site(".SlideVolIn_Scroll"), [this, i, position] {
        const int p = std::clamp(position, 0, 200);
        // With the link on, both rows take the same value whichever slider moved; 1 - i is the
        // other row, so moving row 0 sets slider 1 and the reverse.
        if (S().VolInLink == 1) {
            for (int k = 0; k < 2; ++k) {
                S().InputVolume[k] = std::uint8_t(p);
                lblVolDeviceInVal[std::size_t(k)]->setCaption(percent(p));
            }
            SlideVolIn[std::size_t(1 - i)]->setValue(p);
        } else {
            S().InputVolume[i] = std::uint8_t(p);
            lblVolDeviceInVal[std::size_t(i)]->setCaption(percent(p));
        }
    });
}

void frmMixer::SlideVolIn_DblClick(int i) {
    Trap(site(".SlideVolIn_DblClick"), [this, i] {
        SlideVolIn[std::size_t(i)]->setValue(100);
        SlideVolIn_Scroll(i, 100);
    });
}

void frmMixer::ckVolInLink_Click() {
    Trap(site(".ckVolInLink_Click"), [this] {
        if (ckVolInLink->Value() == ui::vbChecked) {
            // Linking copies the main row to the auxiliary one, whichever was moved last.
            // Unlinking leaves both volumes as they are.
            SlideVolIn[1]->setValue(SlideVolIn[0]->Value());
            lblVolDeviceInVal[1]->setCaption(percent(S().InputVolume[0]));
            S().InputVolume[1] = S().InputVolume[0];
            S().VolInLink = 1;
        } else {
            S().VolInLink = 0;
        }
    });
}

// Stores the rate for the next start; the mixers go on at MixerFreqActive, so returning to that
// rate stores it without a message.
void frmMixer::cmbFreq_Click() {
    if (!mixerOpen())
        return;
    Trap(site(".cmbFreq_Click"), [this] {
        // Takes at most five characters, so "44100 Hz" gives "44100" and std::stoi cannot
        // overflow. Empty text or any character that is not a digit raises error 13 before the
        // setting is touched.
        const std::string text = cmbFreq->Text().left(5).trimmed().toStdString();
        bool number = !text.empty();
        for (char c : text)
            number = number && c >= '0' && c <= '9';
        if (!number)
            throw VbError(13, "Type mismatch");
        S().MixerFreq = std::stoi(text);
        if (S().MixerFreq == S().MixerFreqActive)
            return;
        restartNotice(lblFreqChg->Caption().toStdString() + " (" + std::to_string(S().MixerFreq) + " Hz)");
    });
}

// DeviceSingle is the choice for the next start and DeviceSingleActive the mode now running.
// Setting the box back to the running mode needs no restart and shows no message.
void frmMixer::ckDeviceSingle_Click() {
    if (!mixerOpen())
        return;
    Trap(site(".ckDeviceSingle_Click"), [this] {
        S().DeviceSingle = ckDeviceSingle->Value() == ui::vbChecked ? 1 : 0;
        if (S().DeviceSingle != S().DeviceSingleActive)
            restartNotice(lblFreqChg->Caption().toStdString());
    });
}

// Besides the method, it stores the current devices in the matching form right away; otherwise the
// new method would go by a name or number left from earlier.
void frmMixer::optDevBy_Click(int k) {
    if (!userChoice())
        return;
    Trap(site(".optDevBy_Click"), [this, k] {
        if (k == 1) {
            optDevBy[0]->setValue(false);
            S().SavDevBy = "Name";
            S().DeviceName = cmbDev[0]->Text().toStdString();
            S().DeviceAuxName = cmbDev[1]->Text().toStdString();
        } else {
            optDevBy[1]->setValue(false);
            S().SavDevBy = "ID";
            S().Device = m_live.context.graph.OutDevice[0];
            S().DeviceAux = m_live.context.graph.OutDevice[1];
        }
    });
}

// Gives the shared slider the scale, position and captions of the chosen mode. It has no test for
// an open window because Fill depends on it to set the slider up beforehand. No selection, -1,
// counts as mode 0.
void frmMixer::cmbAutoDuckMode_Click() {
    Trap(site(".cmbAutoDuckMode_Click"), [this] {
        const int mode = cmbAutoDuckMode->ListIndex() == 1 ? 1 : 0;
        S().AutoDuckMode = std::uint8_t(mode);
        lblFadeInAdvance->setCaption(QString::fromStdString(fadeInAdvanceCaption(mode)));
        if (mode == 1) {
            // The wider scale comes first: 2500 ms is position 250, which the percentage scale
            // ending at 100 could not show.
            SlideFadeInAdvance->setMax(300);
            SlideFadeInAdvance->setValue(std::clamp(int(S().FadeInAdvance * 0.1), 0, 300));
            lblFadeInAdvanceVal->setCaption(ms(int(S().FadeInAdvance)));
        } else {
            SlideFadeInAdvance->setMax(100);
            SlideFadeInAdvance->setValue(std::min<int>(S().AutoDuckThreshold, 100));
            lblFadeInAdvanceVal->setCaption(percent(S().AutoDuckThreshold));
        }
    });
}

// Closes by hiding: the window and its control values stay for the next ShowMixer. MixerOpen drops
// last, after the settings dialog is up.
void frmMixer::btOK_Click() {
    if (!mixerOpen())
        return;
    Trap(site(".btOk_Click"), [this] {
        Timer1.setEnabled(false);
        // The settings dialog shows before this window hides, so the focus passes straight to it: hidden
        // first, this window's focus would go to the main window for a moment.
        Installed(m_live.context.grid.actions).OpenSettings();
        HideWhenCovered();
        m_live.context.grid.MixerOpen = 0;
    });
}

// Writes the lock state of the lists to the console every half second while the window is open; it
// changes nothing.
void frmMixer::Timer1_Timer() {
    Trap(site(".Timer1_Timer"), [this] {
        auto locked = [](const ui::ComboBox* c) { return std::string(c->Locked() ? "True" : "False"); };
        startup::Console("Locked", -1);
        startup::Console("cmbDev(0).Locked " + locked(cmbDev[0]));
        startup::Console("cmbDev(1).Locked " + locked(cmbDev[1]));
        startup::Console("cmbInDev.Locked " + locked(cmbInDev));
        startup::Console("cmbFreq.Locked " + locked(cmbFreq));
        startup::Console("cmbAutoDuckMode.Locked " + locked(cmbAutoDuckMode));
    });
}

// The focus leaves a list before the panel moves under it.
void frmMixer::ucScrollbarV_Change() {
    Trap(site(".ucScrollbarV_Change"), [this] {
        SetPicFocus();
        ScrollPanel(picIntFrame, picIntContainer, ucScrollbarV->Value());
    });
}

void frmMixer::SetPicFocus() {
    Trap(site(".SetPicFocus"), [this] { ParkFocusOffComboBox(this, picFocus); });
}

// Lays out the panel and copies the settings into the controls. It can run again at any time:
// positions are computed afresh and the lists filled here are either cleared or left as they are.
void frmMixer::Fill() {
    Trap(site(".FormsLoad"), [this] {
        Load();
        const config::Settings& s = S();
        // The layout follows the mode in use, while the checkbox further down shows the stored
        // choice; the two differ until a restart.
        const bool single = s.DeviceSingleActive == 1;
        // The aux row and the input and rate frames exist only with the internal mixers.
        for (QWidget* w : {static_cast<QWidget*>(lblDevice[1]), static_cast<QWidget*>(cmbDev[1]),
                           static_cast<QWidget*>(lblVol[1]), static_cast<QWidget*>(SlideVolDevice[1]),
                           static_cast<QWidget*>(lblVolDeviceVal[1])})
            w->setVisible(!single);
        frmOutputs->setHeight(single ? 1890 - 750 : 1890);
        frmInput->setVisible(!single);
        frmMixerFreq->setVisible(!single);
        // Starts at 120 + 255 + 120 = 495 by the design sizes. With all frames showing, the
        // outputs end at 2385, the input frame starts at 2400 and the panel becomes 10170 high;
        // hidden frames take no room.
        double top = ckDeviceSingle->Top() + ckDeviceSingle->Height() + 120;
        for (ui::Frame* fr : {frmOutputs, frmInput, frmMixerFreq, frmSavDevBy, frmAutoDuck}) {
            // isHidden tells whether the frame itself was hidden. isVisible would also be false
            // while the window is not yet shown, and every frame would be skipped.
            if (fr->isHidden())
                continue;
            fr->setTop(top);
            top += fr->Height() + kFrameGap;
        }
        // At least as high as the viewport, so that a short panel leaves no bare strip below it.
        picIntFrame->setHeight(std::max(top + 120, picIntContainer->Height()));
        ucScrollbarV->setRepeatDelay(300);
        // The scale is 0 to 1000 whatever the panel's height, so it needs no change when frames
        // come and go; ScrollPanel turns the value into a position.
        ucScrollbarV->setMax(1000);
        ucScrollbarV->setLargeChange(200);
        ucScrollbarV->setWheelContainer(picIntContainer);
        ucScrollbarV->setSmoothScroll(0.2f);
        ucScrollbarV->setValue(0);

        ckDeviceSingle->setValue(s.DeviceSingle == 1 ? 1 : 0);
        ckInputEnable->setValue(s.InputEnabled == 1 ? 1 : 0);
        ckVolInLink->setValue(s.VolInLink == 1 ? 1 : 0);
        for (int i = 0; i < 2; ++i) {
            showValue(SlideVolDevice[std::size_t(i)], lblVolDeviceVal[std::size_t(i)], s.DeviceVolume[i],
                      percent(s.DeviceVolume[i]));
            showValue(SlideVolIn[std::size_t(i)], lblVolDeviceInVal[std::size_t(i)], s.InputVolume[i],
                      percent(s.InputVolume[i]));
        }
        cmbFreq->Clear();
        for (int rate : kMixerRates)
            cmbFreq->AddItem(QString::number(rate));
        // An unlisted rate is replaced in the settings too, so the list and the stored value
        // agree. 44100 has to stay in kMixerRates: without it the search below would end past the
        // last entry.
        if (std::find(kMixerRates.begin(), kMixerRates.end(), s.MixerFreq) == kMixerRates.end())
            S().MixerFreq = 44100;
        const auto rate = std::find(kMixerRates.begin(), kMixerRates.end(), S().MixerFreq);
        cmbFreq->setListIndex(int(rate - kMixerRates.begin()));
        // Stored milliseconds become slider positions by whole division: 505 shows at 50, while
        // its label still reads "505 ms".
        showValue(SlideFadeOutSpeed, lblFadeOutSpeedVal, s.FadeOutSpeed / 10, ms(s.FadeOutSpeed));
        showValue(SlideFadeInSpeed, lblFadeInSpeedVal, s.FadeInSpeed / 10, ms(s.FadeInSpeed));
        showValue(SlideAttnVol, lblAttnVol, s.AttnVol, percent(s.AttnVol));
        showValue(SlideTOThresh, lblTOThresh, s.InTOThresh, percent(s.InTOThresh));
        showValue(SlideTORelease, lblTORelease, s.InTORelease / 10, ms(s.InTORelease));
        // Added once; a second Fill would otherwise list the modes twice.
        if (cmbAutoDuckMode->ListCount() == 0)
            for (const QString& mode : QString::fromLatin1(kAutoDuckModes).split(','))
                cmbAutoDuckMode->AddItem(mode);
        const int mode = s.AutoDuckMode == 1 ? 1 : 0;
        // The handler has to run in both cases to set up the shared slider. A new selection brings
        // it through Click; when the entry is already selected there is no change to raise it, so
        // it is called directly.
        if (cmbAutoDuckMode->ListIndex() == mode)
            cmbAutoDuckMode_Click();
        else
            cmbAutoDuckMode->setListIndex(mode);
        // No list has had its focus events yet, so the locked state is set by hand; GotFocus
        // unlocks a list from here on.
        for (ui::ComboBox* c : {cmbDev[0], cmbDev[1], cmbInDev, cmbFreq, cmbAutoDuckMode})
            c->setLocked(true);
    });
}

// Creates the window on first use, whether for the user or for the engine's lists. The pointer is
// stored before Load, so a call made from within the load gets this same window, not a second one.
frmMixer& Mixer(LiveSourceState& state) {
    if (state.mixer == nullptr) {
        state.mixer = new frmMixer(state); // lives to the end of the program, as its texts do
        state.mixer->Load();
    }
    return *state.mixer;
}

void ShowMixer(LiveSourceState& state) {
    Trap("frmSett.btDevices_MouseUp", [&state] {
        frmMixer& w = Mixer(state);
        QWidget* owner = state.mixerLinks.settingsWindow();
        // The property records that the window has been centred, so later openings keep the place
        // the user gave it. Without an owner it stays unset and the centring waits for an opening
        // that has one.
        const bool first = !w.property("_sr_placed").toBool();
        w.Show(ui::vbModeless, owner);
        if (first && owner) {
            ui::centreOver(w, *owner);
            w.setProperty("_sr_placed", true);
        }
        SetTopMostWindow(&w, state.mixerLinks.playerSettings().AlwaysOnTop);
        if (startup::ConsoleOpen())
            if (QWidget* c = startup::consoleWindow())
                SetTopMostWindow(c, 1);
        // Set after the window is shown; from here the handlers act on clicks.
        state.context.grid.MixerOpen = 1;
        w.activateWindow();
        // The focus starts on the parking control, not on a list, as a focused list is unlocked
        // and would react to the wheel.
        w.picFocus->setFocus(Qt::OtherFocusReason);
        w.Timer1.setEnabled(true);
    });
}

// ---- the engine's device lists ----

namespace {
// Raises engineFilling for the length of a scope and lowers it even when a call throws. It is a
// flag, not a count: an inner one would lower it for the outer, so these must not be nested.
struct EngineFill {
    explicit EngineFill(frmMixer& window) : w(window) { w.engineFilling = true; }
    ~EngineFill() { w.engineFilling = false; }
    frmMixer& w;
};
} // namespace

// Apart from Input, the value of List is used directly as the index into cmbDev, so the output
// values have to be 0 and 1. Asking for a list creates the window if needed, which lets the engine
// fill it before it is first shown.
ui::ComboBox* MixerDeviceLists::listOf(List l) const {
    frmMixer& w = Mixer(m_live);
    return l == Input ? w.cmbInDev : w.cmbDev[std::size_t(l)];
}

void MixerDeviceLists::Clear(List l) {
    EngineFill fill(Mixer(m_live));
    listOf(l)->Clear();
}
void MixerDeviceLists::Add(List l, const std::string& text) {
    EngineFill fill(Mixer(m_live));
    listOf(l)->AddItem(QString::fromStdString(text));
}
void MixerDeviceLists::AddNoDevice(List l) {
    // Opens no EngineFill of its own, since Add does.
    Add(l, LanguageIniText("sNoDevice"));
}
int MixerDeviceLists::Count(List l) const {
    return listOf(l)->ListCount();
}
std::string MixerDeviceLists::Text(List l, int index) const {
    ui::ComboBox* c = listOf(l);
    // An index outside the list gives an empty string, not an error.
    return index >= 0 && index < c->ListCount() ? c->List(index).toStdString() : std::string();
}
void MixerDeviceLists::Select(List l, int index) {
    EngineFill fill(Mixer(m_live));
    ui::ComboBox* c = listOf(l);
    // An index outside the list clears the selection: with three entries, 3 or -5 both select -1.
    c->setListIndex(index >= 0 && index < c->ListCount() ? index : -1);
}
// Shows the method without storing anything: with engineFilling raised, optDevBy_Click returns
// before it writes the settings.
void MixerDeviceLists::SetRememberByName(bool byName) {
    EngineFill fill(Mixer(m_live));
    Mixer(m_live).optDevBy[byName ? 1 : 0]->setValue(true);
}

} // namespace sr::live

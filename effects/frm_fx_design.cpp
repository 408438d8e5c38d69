// The editor's controls, their places (twips) and their built-in texts.
#include "effects/frm_fx.h"

#include "platform/ui/accessibility.h"

#include <utility>
#include <vector>

namespace sr::effects {
namespace {

// Creates the editor form's controls and gives them their places, ranges, starting texts and
// spoken names. The small helpers all go through put, which has the form create a named control,
// with an index when several share one name, and then moves it. The constructor runs three build
// steps in a fixed order: buildTop makes TabFX, and the two tab builders use it as the parent of
// their controls. Each tab builder ends by assigning its controls to a tab, the first from a
// written list, the second by comparing the children of TabFX before and after. Handlers are
// connected last.
template <class T>
T* put(frmFX& f, const char* name, QWidget* in, double left, double top, double width, double height,
       int index = -1) {
    T* c = f.add<T>(QString::fromLatin1(name), index, in);
    c->Move(left, top, width, height);
    return c;
}

// Height is fixed at 255, so callers that need a taller label, such as the clock digits, call
// setHeight afterwards. Back style 0 is the VB transparent style, which lets the parent show
// through.
ui::Label* label(frmFX& f, const char* name, QWidget* in, double left, double top, double width,
                 const char* caption, int index = -1) {
    auto* l = put<ui::Label>(f, name, in, left, top, width, 255, index);
    l->setCaption(QString::fromUtf8(caption));
    l->setBackStyle(0);
    return l;
}

ui::lvButtons_H* button(frmFX& f, const char* name, QWidget* in, double left, double top, double width,
                        double height, const char* caption) {
    auto* b = put<ui::lvButtons_H>(f, name, in, left, top, width, height);
    b->setCaption(QString::fromUtf8(caption));
    return b;
}

// Orientation follows from the shape, so there is no argument for it: an equalizer slider of 495
// by 2400 gets 1 (vertical), a tempo slider of 3600 by 495 gets 0 (horizontal). A square one would
// count as horizontal. Changing a size past that point therefore turns the slider.
ui::Slider* slider(frmFX& f, const char* name, QWidget* in, double left, double top, double width,
                   double height, int min, int max, int index = -1) {
    auto* s = put<ui::Slider>(f, name, in, left, top, width, height, index);
    s->setOrientation(height > width ? 1 : 0);
    s->setMin(min);
    s->setMax(max);
    return s;
}

// Fixed at 255 high like a label; ckLinkLILO is the one that changes this afterwards.
ui::CheckBox* check(frmFX& f, const char* name, QWidget* in, double left, double top, double width,
                    const char* caption) {
    auto* c = put<ui::CheckBox>(f, name, in, left, top, width, 255);
    c->setCaption(QString::fromUtf8(caption));
    return c;
}

// A time triple with its spinners on one row: minutes at 7080, seconds at 7920, hundredths at 8655; a screen
// reader reads each box as the row's `title` and its unit.
TimeBoxes timeRow(frmFX& f, QWidget* in, const char* stem, const char* title, double top) {
    // The stem becomes part of the control names: "Pos" yields TxtPosMin for the minutes box and
    // UpDownTxtPosMin for its spinner. Two rows with the same stem would produce the same names.
    TimeBoxes b;
    const std::string s(stem);
    // The part name serves twice, as the end of the control name and as the key to the spoken
    // unit. Anything other than "Min" or "Sec" is announced as hundredths.
    auto box = [&](const std::string& part, double left, double width, const char* text) {
        auto* t = put<ui::TextBox>(f, ("Txt" + s + part).c_str(), in, left, top, width, 390);
        t->setAlignment(2);
        t->setFontName(QStringLiteral("Arial"));
        t->setFontSize(12);
        t->setText(QString::fromLatin1(text));
        const char* unit = part == "Min" ? "minutes" : part == "Sec" ? "seconds" : "hundredths";
        t->setAccessibleName(QString::fromLatin1(title) + QStringLiteral(", ") + QString::fromLatin1(unit));
        return t;
    };
    // The spinner starts exactly where its box ends: 7080 + 570 = 7650, 7920 + 465 = 8385, 8655 +
    // 465 = 9120. If a box is widened, its spinner has to move too.
    auto spin = [&](const std::string& part, ui::TextBox* buddy, double left, int min, int max) {
        auto* u = put<ui::UpDown>(f, ("UpDownTxt" + s + part).c_str(), in, left, top, 255, 390);
        u->setMin(min);
        u->setMax(max);
        u->setBuddyControl(buddy);
        return u;
    };
    // Boxes come before spinners because each spinner is handed its box as buddy.
    b.min = box("Min", 7080, 570, "000");
    b.sec = box("Sec", 7920, 465, "00");
    b.cs = box("Cs", 8655, 465, "00");
    b.upMin = spin("Min", b.min, 7650, 0, 999);
    // Seconds and hundredths may go one step outside their normal range at both ends. From 59 a
    // step up gives 60, and from 0 a step down gives -1, so passing the end can be told from
    // resting on it. Minutes have no larger unit and simply stop at 0 and 999.
    b.upSec = spin("Sec", b.sec, 8385, -1, 60);
    b.upCs = spin("Cs", b.cs, 9120, -1, 100);
    return b;
}

// The order matters: entry i names digits[i], with three minute digits first, then two for seconds
// and two for hundredths.
constexpr const char* kDigitNames[7] = {"TxtPosMinValC", "TxtPosMinValD", "TxtPosMinValU", "TxtPosSecValD",
                                        "TxtPosSecValU", "TxtPosCsValD",  "TxtPosCsValU"};

} // namespace

void frmFX::buildTop() {
    setCaption(QStringLiteral("Effects, volume and sequential mode settings"));
    setFixedToolWindow();
    // With key preview on, the form sees key presses before the control that has the focus.
    setKeyPreview(true);
    setFontSize(8);
    setWidth(9765);
    setHeight(7335);
    ckPlay = button(*this, "ckPlay", this, 120, 120, 9495, 495, "PLAY");
    ckPlay->setFontSize(12);
    ckPlay->setFontBold(true);
    // The scale is a fixed 0 to 10000 whatever the length of the sound, so a value is a share of
    // the length: 5000 is the middle. sldPos, sldLI and sldLO use the same scale.
    SlidePos = slider(*this, "SlidePos", this, 240, 720, 6855, 495, 0, 10000);
    SlidePos->setAccessibleName(QStringLiteral("Playback position"));
    Picture1 = put<ui::PictureBox>(*this, "Picture1", this, 7200, 720, 2295, 495);
    Picture1->setBackColor(0);
    Picture1->setBorderStyle(0);
    // All seven digits are created at the left edge of Picture1 and only their size and colour are
    // settled here. Their width of 270 is what the separator places below count on.
    for (int i = 0; i < 7; ++i) {
        digits[std::size_t(i)] = label(*this, kDigitNames[i], Picture1, 0, 0, 270, "0");
        digits[std::size_t(i)]->setHeight(495);
        digits[std::size_t(i)]->setForeColor(0xFFFF80);
    }
    // The colon stands right after three minute digits: 3 x 270 = 810. A change of digit width has
    // to be carried over to both separators.
    lblPosMinVal = label(*this, "lblPosMinVal", Picture1, 810, 0, kSeparatorWidth, ":");
    lblPosSecVal = label(*this, "lblPosSecVal", Picture1, 1425, 0, kSeparatorWidth, ".");
    for (ui::Label* l : {lblPosMinVal, lblPosSecVal}) {
        l->setForeColor(0xFFFF80);
        l->setHeight(495);
    }
    // The clock is nine separate labels, seven digits and two separators. They are passed as one
    // group with a single name, so that a screen reader need not treat each digit as an item of
    // its own.
    std::vector<QWidget*> time(digits.begin(), digits.end());
    time.push_back(lblPosMinVal);
    time.push_back(lblPosSecVal);
    ui::readTogether(time, QStringLiteral("Playback time"));
    TabFX = put<ui::SSTab>(*this, "TabFX", this, 120, 1320, 9495, 5895);
    // The tab numbers are used elsewhere as plain integers: 0 and 1 in placeOnTab below, in the
    // switch of resetfx and in the stored ActiveFXTab setting. Reordering the tabs means changing
    // all of these.
    TabFX->setTabs(2);
    TabFX->setTabCaption(0, QStringLiteral("Effects"));
    TabFX->setTabCaption(1, QStringLiteral("Volume and positions"));

    // Out of view: the two hidden triples and the slot number.
    auto hidden = [this](const char* name, double top, const char* text) {
        // Left 10200 lies beyond the form's width of 9765, so these boxes would stay outside the
        // window even without the call that hides them.
        auto* t = put<ui::TextBox>(*this, name, this, 10200, top, 570, 285);
        t->setText(QString::fromLatin1(text));
        t->setVisible(false);
        return t;
    };
    StartTxtPosMin = hidden("StartTxtPosMin", 0, "000");
    StartTxtPosSec = hidden("StartTxtPosSec", 300, "00");
    StartTxtPosCs = hidden("StartTxtPosCs", 600, "00");
    StopTxtPosMin = hidden("StopTxtPosMin", 900, "000");
    StopTxtPosSec = hidden("StopTxtPosSec", 1200, "00");
    StopTxtPosCs = hidden("StopTxtPosCs", 1500, "00");
    JID = label(*this, "JID", this, 10200, 1800, 570, "0");
    JID->setVisible(false);
}

// Fills tab 0. Expects TabFX to exist, and must run before buildVolumeTab, which would otherwise
// take these controls for its own.
void frmFX::buildEffectsTab() {
    auto on0 = [this](QWidget* w) {
        TabFX->placeOnTab(w, 0);
        return w;
    };
    // Bands are 600 twips apart. The last one, n = 6, starts at 240 + 3600 = 3840 and its slider
    // ends at 4335, just before the tempo sliders at 4440. The labels are wider than the slider
    // (615 against 495) and begin 60 further left, which puts both on the same centre line.
    for (int n = 0; n < 7; ++n) {
        const double left = 240 + n * 600;
        lblEQV[std::size_t(n)] = label(*this, "lblEQV", TabFX, left - 60, 480, 615, "0 dB", n);
        sldEQ[std::size_t(n)] = slider(*this, "sldEQ", TabFX, left, 780, 495, 2400, -10, 10, n);
        sldEQ[std::size_t(n)]->setMaxAtTop(true); // boost up, as on every mixer
        lblEQ[std::size_t(n)] = label(*this, "lblEQ", TabFX, left - 60, 3240, 615, "", n);
        for (QWidget* w :
             {static_cast<QWidget*>(lblEQV[std::size_t(n)]), static_cast<QWidget*>(sldEQ[std::size_t(n)]),
              static_cast<QWidget*>(lblEQ[std::size_t(n)])})
            on0(w);
        lblEQV[std::size_t(n)]->setAlignment(2);
        lblEQ[std::size_t(n)]->setAlignment(2);
        ui::nameBy(sldEQ[std::size_t(n)], lblEQ[std::size_t(n)]); // the band's frequency, "1 kHz"
    }
    lblTempo = label(*this, "lblTempo", TabFX, 4560, 420, 3000, "Tempo = 0%");
    // The three sldTempo sliders share a name and a handler index: 0 is tempo, 1 the sample rate,
    // 2 the pitch. editText and resetfx rely on these numbers.
    sldTempo[0] = slider(*this, "sldTempo", TabFX, 4440, 660, 3600, 495, -30, 30, 0);
    lblTempoVal = label(*this, "lblTempoVal", TabFX, 8160, 780, 1200, "0 %");
    lblSampleRate = label(*this, "lblSampleRate", TabFX, 4560, 1200, 3000, "Samplerate 44100 Hz");
    // The value is a step, not a frequency. editText turns it into a rate with RateForStep and the
    // slot's own base frequency, so the 44100 Hz in the captions is only a starting text.
    sldTempo[1] = slider(*this, "sldTempo", TabFX, 4440, 1440, 3600, 495, -300, 300, 1);
    lblSamplerateVal = label(*this, "lblSamplerateVal", TabFX, 8160, 1440, 1200, "44100 Hz");
    lblSamplerateValPercent = label(*this, "lblSamplerateValPercent", TabFX, 8160, 1680, 1200, " 0.0 %");
    lblPitch = label(*this, "lblPitch", TabFX, 4560, 1980, 3000, "Pitch Scaling 0 ");
    sldTempo[2] = slider(*this, "sldTempo", TabFX, 4440, 2220, 3600, 495, -30, 30, 2);
    lblPitchVal = label(*this, "lblPitchVal", TabFX, 8160, 2340, 1300, "0 semitone(s)");
    lblReverb = label(*this, "lblReverb", TabFX, 4560, 2760, 3000, "Reverb");
    sldReverb = slider(*this, "sldReverb", TabFX, 4440, 3000, 3600, 495, 0, 3000);
    lblReverbVal = label(*this, "lblReverbVal", TabFX, 8160, 3120, 1300, "0.00 sec.");
    lblFXpreset = label(*this, "lblFXpreset", TabFX, 240, 3900, 2040, "Effects presets:");
    cmbFXpreset = put<ui::ComboBox>(*this, "cmbFXpreset", TabFX, 2340, 3840, 2460, 315);
    cmbFXpreset->setStyle(0); // editable drop-down
    ui::nameBy(cmbFXpreset, lblFXpreset);
    btAddFXpreset = button(*this, "btAddFXpreset", TabFX, 4920, 3810, 1200, 375, "Add");
    btDelFXpreset = button(*this, "btDelFXpreset", TabFX, 6240, 3810, 1200, 375, "Delete");
    // Both preset buttons start disabled; enabling them is left to later code.
    btAddFXpreset->setEnabled(false);
    btDelFXpreset->setEnabled(false);
    lstbox = put<ui::ListBox>(*this, "lstbox", TabFX, 7560, 3840, 1000, 300);
    lstbox->setSorted(true);
    lstbox->setVisible(false);
    // Inside this loop the names slider and label mean the two members of the pair and hide the
    // helper functions of the same name, so no control can be created with those helpers here.
    for (auto [slider, label] : {std::pair{sldTempo[0], lblTempo}, std::pair{sldTempo[1], lblSampleRate},
                                 std::pair{sldTempo[2], lblPitch}, std::pair{sldReverb, lblReverb}})
        ui::nameBy(slider, label);
    btReset = button(*this, "btReset", TabFX, 240, 5280, 4440, 435, "Reset");
    btOK = button(*this, "btOK", TabFX, 4800, 5280, 4440, 435, "Close");
    // This list is what puts a control on tab 0. A new control for this tab must be added to it:
    // being a child of TabFX is not enough, and buildVolumeTab will skip it as well because it
    // already existed.
    for (QWidget* w : std::initializer_list<QWidget*>{lblTempo,
                                                      sldTempo[0],
                                                      lblTempoVal,
                                                      lblSampleRate,
                                                      sldTempo[1],
                                                      lblSamplerateVal,
                                                      lblSamplerateValPercent,
                                                      lblPitch,
                                                      sldTempo[2],
                                                      lblPitchVal,
                                                      lblReverb,
                                                      sldReverb,
                                                      lblReverbVal,
                                                      lblFXpreset,
                                                      cmbFXpreset,
                                                      btAddFXpreset,
                                                      btDelFXpreset,
                                                      lstbox,
                                                      btReset,
                                                      btOK})
        on0(w);
}

// Fills tab 1 with volume, start and stop positions, fade out and the loop points of sequential
// mode.
void frmFX::buildVolumeTab() {
    // Snapshot of the direct children TabFX has so far. It must be taken before the first control
    // of this tab is created, since the loop at the end moves only what is not in it.
    const QList<QWidget*> before = TabFX->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    lblVol = label(*this, "lblVol", TabFX, 240, 480, 900, "Volume");
    SlideVolCh = slider(*this, "SlideVolCh", TabFX, 1080, 420, 4500, 495, 0, 100);
    lblVolVal = label(*this, "lblVolVal", TabFX, 5640, 480, 750, "100 %");
    cmbRange = put<ui::ComboBox>(*this, "cmbRange", TabFX, 6480, 450, 1095, 315);
    // Style 2 is the VB drop-down list: the user can pick an entry but not type one, unlike the
    // preset box.
    cmbRange->setStyle(2);
    for (const char* r : {"100 %", "200 %", "300 %", "400 %"})
        cmbRange->AddItem(QString::fromLatin1(r));

    btMaxVol = button(*this, "btMaxVol", TabFX, 7680, 450, 1215, 315, "Max (300)");
    // This label stays hidden and serves only to give cmbRange its accessible name.
    lblVolRange = label(*this, "lblVolRange", TabFX, 6480, 240, 1095, "Range");
    lblVolRange->setVisible(false);
    ui::nameBy(cmbRange, lblVolRange);
    ckAutoDuck = check(*this, "ckAutoDuck", TabFX, 240, 900, 2000, "Auto-ducking");
    ckNoTrigDuck = check(*this, "ckNoTrigDuck", TabFX, 2400, 900, 3300, "Does not trigger Auto-ducking");
    ckNoAutomix = check(*this, "ckNoAutomix", TabFX, 5880, 900, 3300, "Exclude from Auto mix");

    // Index 0 is the start and 1 the stop. Both choices have a single slider and time row between
    // them, while Loop In and Loop Out each get their own.
    optStartEnd[0] = put<ui::OptionButton>(*this, "optStartEnd", TabFX, 240, 1185, 1815, 255, 0);
    optStartEnd[1] = put<ui::OptionButton>(*this, "optStartEnd", TabFX, 2160, 1185, 1815, 255, 1);
    optStartEnd[0]->setCaption(QStringLiteral("Start position"));
    optStartEnd[1]->setCaption(QStringLiteral("Stop position"));
    lblPosMin = label(*this, "lblPosMin", TabFX, 7080, 1200, 570, "Min.");
    lblPosSec = label(*this, "lblPosSec", TabFX, 7920, 1200, 465, "Sec.");
    lblPosCs = label(*this, "lblPosCs", TabFX, 8640, 1200, 465, "Cs.");
    sldPos = slider(*this, "sldPos", TabFX, 120, 1440, 6255, 495, 0, 10000);
    PlayFromStart = button(*this, "PlayFromStart", TabFX, 6480, 1440, 495, 435, "U");
    // Each time row sits 45 below the top of its slider (1440 and 1485, 3480 and 3525, 4440 and
    // 4485), which roughly centres the 390 high boxes on the 495 high slider. Move the two
    // together.
    pos = timeRow(*this, TabFX, "Pos", "Position", 1485);

    lblFadeOut = label(*this, "lblFadeOut", TabFX, 240, 2040, 6000,
                       "Fade out duration (on manual stop or stop position)");
    sldFadeOut = slider(*this, "sldFadeOut", TabFX, 120, 2280, 4500, 495, 0, 100);
    lblFadeOutVal = label(*this, "lblFadeOutVal", TabFX, 4680, 2400, 600, "00.0");
    lblFadeOutUnit = label(*this, "lblFadeOutUnit", TabFX, 5280, 2400, 600, "Sec.");
    ckLogFadeOut = check(*this, "ckLogFadeOut", TabFX, 6000, 2280, 3300, "Logarithmic fade out");
    ckLoopFadeOut = check(*this, "ckLoopFadeOut", TabFX, 6000, 2580, 3300, "Continue looping while fade out");

    lblSeqMod = label(*this, "lblSeqMod", TabFX, 120, 2910, 9255, "Sequential mode");
    lblSeqMod->setAlignment(2);
    lblSeqMod->setFontBold(true);
    lblSeqModNotice = label(*this, "lblSeqModNotice", TabFX, 120, 3120, 9255,
                            "Reserved for sequential mode (jingle button context menu or Options tab)");
    lblSeqModNotice->setAlignment(2);
    lblLI = label(*this, "lblLI", TabFX, 240, 3240, 2400, "Loop In position");
    btCopyStartPos = button(*this, "btCopyStartPos", TabFX, 4080, 3210, 2295, 285, "Copy Start position");
    lblSeqMin = label(*this, "lblSeqMin", TabFX, 7080, 3240, 570, "Min.");
    lblSeqSec = label(*this, "lblSeqSec", TabFX, 7920, 3240, 465, "Sec.");
    lblSeqCs = label(*this, "lblSeqCs", TabFX, 8640, 3240, 465, "Cs.");
    sldLI = slider(*this, "sldLI", TabFX, 120, 3480, 6255, 495, 0, 10000);
    PlayFromLoopIn = button(*this, "PlayFromLoopIn", TabFX, 6480, 3480, 495, 435, "U");
    li = timeRow(*this, TabFX, "LI", "Loop In position", 3525);
    lblLO = label(*this, "lblLO", TabFX, 240, 4200, 2400, "Loop Out position");
    ckLinkLILO = check(*this, "ckLinkLILO", TabFX, 4080, 4170, 2895, "Look loop length");
    // Style 1 is the VB graphical style, a check box drawn as a button that stays pressed while
    // checked.
    ckLinkLILO->setStyle(1);
    ckLinkLILO->setHeight(270);
    // The loop length uses labels rather than boxes, so it can be read here but not typed. Font
    // and size match the boxes of timeRow to keep the columns alike.
    lblLDurMin = label(*this, "lblLDurMin", TabFX, 7125, 4170, 570, "000");
    lblLDurSec = label(*this, "lblLDurSec", TabFX, 7980, 4170, 465, "00");
    lblLDurCs = label(*this, "lblLDurCs", TabFX, 8715, 4170, 465, "00");
    for (ui::Label* l : {lblLDurMin, lblLDurSec, lblLDurCs}) {
        l->setFontName(QStringLiteral("Arial"));
        l->setFontSize(12);
        l->setHeight(300);
    }
    // The caption is written as UTF-8 bytes and depends on label decoding it as such; read as
    // Latin-1 it would become four separate characters. The spoken name stands in for the symbol.
    // resetfx hides this label when it clears ckLinkLILO.
    imgLockLoopLength = label(*this, "imgLockLoopLength", TabFX, 9105, 4155, 300, "\xF0\x9F\x94\x92");
    ui::setSpokenName(imgLockLoopLength, QStringLiteral("Loop length locked"));
    sldLO = slider(*this, "sldLO", TabFX, 120, 4440, 6255, 495, 0, 10000);
    // Loop Out starts at the far end of the scale, the other position sliders at their beginning.
    // The value can only be set once slider has raised the maximum to 10000.
    sldLO->setValue(10000);
    TestLoopOut = button(*this, "TestLoopOut", TabFX, 6480, 4440, 495, 435, "B");
    lo = timeRow(*this, TabFX, "LO", "Loop Out position", 4485);
    // The captions "U" and "B" are meant to be seen in the SRN font, where the letter itself tells
    // the user nothing. That is why the three buttons get spoken names below.
    for (ui::lvButtons_H* b : {PlayFromStart, PlayFromLoopIn, TestLoopOut}) {
        b->setFontName(QStringLiteral("SRN"));
        b->setFontSize(14);
    }
    ui::setSpokenName(PlayFromStart, QStringLiteral("Play from the position"));
    ui::setSpokenName(PlayFromLoopIn, QStringLiteral("Play from Loop In"));
    ui::setSpokenName(TestLoopOut, QStringLiteral("Test Loop Out"));
    sldPos->setAccessibleName(QStringLiteral("Position"));
    for (auto [slider, label] : {std::pair{SlideVolCh, lblVol}, std::pair{sldFadeOut, lblFadeOut},
                                 std::pair{sldLI, lblLI}, std::pair{sldLO, lblLO}})
        ui::nameBy(slider, label);

    // Reset and Close exist once per tab, at the same coordinates, because a control is placed on
    // one tab only. The pair looks unchanged when the user switches tabs.
    btResetBis = button(*this, "btResetBis", TabFX, 240, 5280, 4440, 435, "Reset");
    btOKBis = button(*this, "btOKBis", TabFX, 4800, 5280, 4440, 435, "Close");

    // Whatever was added to TabFX since the snapshot goes to tab 1, so a new control needs no list
    // entry as long as it is created above this loop. Only direct children count; parts inside a
    // control move with it.
    for (QWidget* w : TabFX->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!before.contains(w))
            TabFX->placeOnTab(w, 1);
}

// connectHandlers runs after the build steps, so that values set while building, such as sldLO at
// 10000, do not reach the handlers it connects as if the user had made them.
frmFX::frmFX() : ui::Form(QStringLiteral("frmFX")) {
    buildTop();
    buildEffectsTab();
    buildVolumeTab();
    connectHandlers();
}

} // namespace sr::effects

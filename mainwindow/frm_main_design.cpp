/*
 * Creates the main window's controls at fixed design places, given in twips, and keeps pointers to
 * them for the layout code. BuildMainDesign makes the two grid frames, lets BuildControlDesign
 * fill a MainControls with the panel, tabs, microphone frame, strip and meters, then adds the size
 * grips, slot 0's group and the cover. Small helpers create one kind of control each with its
 * common looks, and callers change what differs. The order of creation matters, as a later child
 * is stacked above its earlier siblings. ApplyGlyphFonts needs the finished design, since it works
 * through the window's stored pointers.
 */
#include "mainwindow/frm_main_design.h"

#include "mainwindow/frm_main.h"
#include "mainwindow/meter_layout.h"
#include "mainwindow/minimal_strip.h"
#include "mainwindow/panel_layout.h"
#include "mainwindow/private_fonts.h"
#include "mainwindow/remaining_display.h"
#include "peakbar/glowbar.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/colour.h"
#include "platform/ui/list_box.h"
#include "platform/ui/no_focus.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "platform/ui/twips.h"
#include "platform/ui/up_down.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace sr::mainwindow {
namespace {

template <class T> T* place(T* c, double left, double top, double width, double height) {
    c->Move(left, top, width, height);
    return c;
}

// The box starts at the top left corner of `in`; callers that need another place move it
// afterwards. An index of -1 is used for a control that belongs to no array.
ui::PictureBox* box(ui::Form& f, const char* name, int index, QWidget* in, double w, double h,
                    ui::OleColor back, bool visible) {
    auto* p = f.add<ui::PictureBox>(name, index, in);
    p->setBorderStyle(0);
    p->setBackColor(back);
    place(p, 0, 0, w, h);
    p->setVisible(visible);
    return p;
}

QFont font(const QString& face, double points) {
    QFont q(face);
    q.setPointSizeF(points);
    return q;
}

// Makes the controls of slot 0 in the order of kGroupArrays, so the number box ends up above the
// button and the lamps. The names and the index must stay as they are: the constructor binds the
// group by them right after the design, and a missing control ends the program.
void buildSlotZero(frmMain& f, QWidget* frame) {
    auto* b = f.add<ui::lvButtons_H>("b_jingle", 0, frame);
    place(b, 120, 120, 2055, 735);
    b->setUseMnemonic(false); // captions come from file names
    b->setBackColor(ui::vbButtonFace);
    b->setFont(font("MS Sans Serif", 8.25));
    b->setMode(0);
    b->setValue(false);
    // Tab can reach this button but a click does not move the focus to it, unlike the buttons from
    // `command`, which start out taking the focus in neither way.
    b->setFocusPolicy(Qt::TabFocus);
    b->setFocusMark(true);
    ui::setPlaying(b, false);

    box(f, "JremBG", 0, frame, 1575, 255, 0x008080FF, false);
    box(f, "JRemLev", 0, frame, 1335, 135, 0x00C0C000, false);
    box(f, "pm_Jingle", 0, frame, 255, 105, ui::vbWindowBackground, false);
    box(f, "lp_Jingle", 0, frame, 255, 105, 0x0080C0FF, false)->setEnabled(false);
    box(f, "sq_Jingle", 0, frame, 255, 105, 0x00BAFF00, false)->setEnabled(false);
    box(f, "fx_Jingle", 0, frame, 255, 105, 0x00FFFF80, false)->setEnabled(false);

    auto* sel = f.add<ui::CheckBox>("ckJingSel", 0, frame);
    place(sel, 0, 0, 195, 195);
    sel->setVisible(false);

    auto* playlist = box(f, "picPlaylist", 0, frame, 375, 375, ui::vbButtonFace, false);
    // The label is a child of its box, so it moves, hides and stacks with it, and its place counts
    // from the box's corner: 60 in and 240 wide in a box of 375.
    auto* p = f.add<ui::Label>("lblPlaylist", 0, playlist);
    place(p, 60, 60, 240, 240);
    p->setBackStyle(0);
    p->setCaption("P");

    auto* number = f.add<ui::PictureBox>("picbtnumber", 0, frame);
    place(number, 0, 0, 285, 285);
    number->setBackColor(ui::vbButtonFace);
    auto* n = f.add<ui::Label>("lblbtnumber", 0, number);
    place(n, 0, 0, 285, 285);
    n->setBackStyle(0);
    n->setFont(font("Arial", 8.25));
    n->setCaption("0");
}

// Called straight after its frame is made, so the outline is the frame's first child and the
// controls added later lie above it.
ui::Shape* outline(ui::Form& f, const char* name, int index, QWidget* in, double w, double h) {
    auto* s = f.add<ui::Shape>(name, index, in);
    place(s, 0, 0, w, h);
    s->setBorderColor(ui::vbButtonShadow);
    return s;
}

// The button is made without keyboard focus; the end of buildTabs changes that for the buttons
// inside the tab frames, so one added to a tab after that loop would stay out of Tab's reach.
ui::lvButtons_H* command(ui::Form& f, const char* name, int index, QWidget* in, double l, double t, double w,
                         double h, const char* caption, int mode = 0) {
    auto* b = f.add<ui::lvButtons_H>(name, index, in);
    place(b, l, t, w, h);
    b->setCaption(QString::fromUtf8(caption));
    b->setBackColor(ui::vbButtonFace);
    b->setFont(font("MS Sans Serif", 8));
    b->setMode(mode);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

ui::Label* text(ui::Form& f, const char* name, int index, QWidget* in, double l, double t, double w, double h,
                const char* caption) {
    auto* l2 = f.add<ui::Label>(name, index, in);
    place(l2, l, t, w, h);
    l2->setBackStyle(0);
    l2->setCaption(QString::fromUtf8(caption));
    return l2;
}

// The display: the remaining-time digits and the clock, the status and play-mode icons, the palette-name,
// date, time and message lines and the MIDI line, at their design places (DrawDisplay lays them out).
void buildDisplay(ui::Form& f, MainControls& c, QWidget* panel) {
    auto* display = c.picDispBack = box(f, "picDispBack", -1, panel, 4095, 1455, 0, true);
    display->Move(1320, 120);
    // The digits before the first separator start 450 apart; then a wider step of 565, from 840 to
    // 1405, makes room for sepms at 1275. The step of 540 from 1845 to 2385 does the same for
    // sepsd at 2265.
    static const double kDigitLefts[7] = {-60, 390, 840, 1405, 1845, 2385, 2835};
    // Each row pairs a control's name with a reference to its member in `c`, so one assignment in
    // the loop both makes the label and stores it. The table lives only as long as this call, and
    // so do its references.
    struct Digit {
        const char* name;
        ui::Label*& member;
    } const digits[7] = {{"lblPosMinC", c.lblPosMinC}, {"lblPosMinD", c.lblPosMinD},
                         {"lblPosMin", c.lblPosMin},   {"lblPosSecD", c.lblPosSecD},
                         {"lblPosSecU", c.lblPosSecU}, {"lblPosMisD", c.lblPosMisD},
                         {"lblPosMisC", c.lblPosMisC}};
    // The digit labels overlap (615 wide, 435 apart) and a separator stands in the overlap: the digits are
    // drawn narrow and kept off their label's right edge, as a digit face with a wide right bearing would.
    auto big = [](ui::Label* l, int align) {
        l->setAlignment(align);
        QFont q = l->font();
        q.setPointSizeF(36);
        q.setBold(true);
        q.setStretch(65);
        l->setFont(q);
        l->setForeColor(0x00FFFF80);
    };
    // The indent is set in pixels: at 15 twips to the pixel, 210 gives 14.
    const int bearing = int(std::lround(210 / ui::TwipsPerPixel()));
    for (int i = 0; i < 7; ++i) {
        auto* digit = digits[i].member =
            text(f, digits[i].name, -1, display, kDigitLefts[i], -105, 615, 915, "");
        big(digit, 1);
        digit->setIndent(bearing);
    }
    big(c.sepms = text(f, "sepms", -1, display, 1275, -90, 255, 915, ""), 0);
    big(c.sepsd = text(f, "sepsd", -1, display, 2265, -90, 375, 795, "."), 0);
    // Read as one text, not as a label per digit.
    const auto digitRow = c.timeDigits();
    ui::readTogether(std::vector<QWidget*>(digitRow.begin(), digitRow.end()),
                     QStringLiteral("Remaining time"));
    // The inner `c` is the new label and hides the MainControls of the same name, so the lambda
    // cannot store the member itself; its callers do. The icon starts hidden.
    auto icon = [&](const char* name, int index, double l, double t, double w, double h, const char* caption,
                    double points, int align) {
        auto* c = text(f, name, index, display, l, t, w, h, caption);
        c->setFont(font(kIconFace, points));
        c->setAlignment(align);
        c->setVisible(false);
        return c;
    };
    c.lblClock[0] = icon("lblClock", 0, 15, -15, 420, 435, "g", 23, 2);
    // AM and PM share one column and their labels overlap: the first runs from 330 to 765 while
    // the second starts at 495. Both start hidden.
    for (int i = 1; i <= 2; ++i) {
        auto* ampm = c.lblClock[std::size_t(i)] =
            text(f, "lblClock", i, display, -60, i == 1 ? 330 : 495, 420, 435, i == 1 ? "AM" : "PM");
        ampm->setFont(font("Arial", 9));
        ampm->setAlignment(1);
        ampm->setVisible(false);
    }
    c.lblTa = icon("lblTa", -1, 3270, -15, 540, 555, "c", 23, 2);
    // Below the announcement mark with its glyph clear of the mark's.
    c.lblErr = icon("lblErr", -1, 3270, 390, 540, 540, "", 20, 2);
    for (int i = 0; i < 2; ++i) {
        c.lblPlayMode[std::size_t(i)] = icon("lblPlayMode", i, 3600, 240 + 240 * i, 420, 435, "", 12, 2);
        c.lblPlayMode[std::size_t(i)]->setForeColor(0x00FFFF80);
    }
    struct Line {
        const char* name;
        ui::Label*& member;
        double left, top, width, height;
        bool shown;
    } const lines[] = {{"txtDisPal", c.txtDisPal, 75, 720, 3975, 315, true},
                       {"lblDispMessage", c.lblDispMessage, 2280, 720, 3075, 285, false},
                       {"lblDate", c.lblDate, 80, 990, 3075, 285, true},
                       {"lblTime", c.lblTime, 2160, 990, 1365, 315, true}};
    // At their design places these lines overlap: txtDisPal runs from 75 to 4050 and
    // lblDispMessage starts at 2280 with the same top, so the message begins hidden.
    for (const Line& n : lines) {
        auto* l = n.member = text(f, n.name, -1, display, n.left, n.top, n.width, n.height, "");
        l->setFont(font("Arial", 12));
        l->setForeColor(0x00FFFF80);
        l->setVisible(n.shown);
        l->setUseMnemonic(false); // a palette name or message shows "&" as typed
    }
    auto* midi = c.lblMIDIIcon = text(f, "lblMIDIIcon", -1, display, 75, 1200, 570, 315, "k");
    midi->setFont(font(kIconFace, 10));
    // At 9000 the label is far wider than the display's 4095, so a long device name is cut at the
    // display's edge and not at the label's.
    auto* device = c.lblMIDIDevice = text(f, "lblMIDIDevice", -1, display, 480, 1200, 9000, 315, "");
    device->setFont(font("Tahoma", 8.25));
    device->setUseMnemonic(false);
    for (int i = 0; i < 2; ++i) {
        auto* led = c.lblMIDILed[std::size_t(i)] =
            text(f, "lblMIDILed", i, display, 3600 + 120 * i, 960, 90, 315, ".");
        led->setFont(font("Tahoma", 14));
        led->setVisible(false);
    }
}

void buildPanel(ui::Form& f, MainControls& c) {
    auto* panel = c.fraPanel = box(f, "fraPanel", -1, &f, 7200, kPanelHeight, ui::vbButtonFace, true);
    c.fraPanelBorder = outline(f, "fraPanelBorder", -1, panel, 7200, kPanelHeight);
    c.btUp = command(f, "btUp", -1, panel, 120, 120, 1290, 735, "Previous palette");
    c.btSearch = command(f, "btSearch", -1, panel, 120, 960, 1290, 630, "Search a jingle");
    c.btSearch->setVisible(false);
    c.btDn = command(f, "btDn", -1, panel, 120, 1675, 1290, 735, "Next palette");
    buildDisplay(f, c, panel);
    // The toggles show what their setting holds (Auto mix has two modes on): a click must not flip them.
    for (auto [member, name, left, caption] : {std::tuple{&c.ckAutoRep, "ckAutoRep", 1530, "Auto repeat"},
                                               std::tuple{&c.ckTouch, "ckTouch", 2940, "Touch play"},
                                               std::tuple{&c.ckAutoMix, "ckAutoMix", 4350, "Auto mix"}}) {
        *member = command(f, name, -1, panel, left, 1320, 1290, 1095, caption);
        ui::setButtonKind(*member, ui::ButtonKind::Toggle);
    }
    for (auto [member, name] : {std::pair{&c.btExit, "btExit"}, std::pair{&c.btStop, "btStop"}}) {
        // The pair holds the address of the member, and comparing that tells Exit from STOP ALL
        // before either button exists; the pointers stored in the members could not do so yet.
        const bool exit = member == &c.btExit;
        auto* b = *member =
            command(f, name, -1, panel, 5760, exit ? 120 : 1320, 1290, 1095, exit ? "Exit" : "STOP ALL");
        b->setFont(font("Arial", 12));
        b->setFontStyle(2);
        // At the smallest window sizes "TOUT ARRÊTER" has a word wider than the button.
        b->setFitWords(true);
    }
}

void buildTabs(ui::Form& f, MainControls& c) {
    static const char* const kTabs[] = {"Palettes", "Time announce", "Play ext. source", "Options"};
    for (int n = 0; n < 4; ++n) {
        const auto k = std::size_t(n);
        // The four frames are made on the same spot and only the first starts shown. The tab
        // buttons are children of the window, not of the frames, so they stay usable while their
        // frame is hidden; four of 1350 add up to the frame's 5400.
        auto* frame = c.fraTab[k] = box(f, "fraTab", n, &f, 5400, kTabFrameHeight, ui::vbButtonFace, n == 0);
        c.fraTabBorder[k] = outline(f, "fraTabBorder", n, frame, 5400, kTabFrameHeight);
        c.ckTab[k] = command(f, "ckTab", n, &f, 120 + 1350 * n, 0, 1350, kTabButtonHeight, kTabs[n]);
        ui::setButtonKind(c.ckTab[k], ui::ButtonKind::Tab);
    }
    QWidget* tab0 = c.fraTab[0];
    c.ckAssign = command(f, "ckAssign", -1, tab0, 120, 120, 1335, 855, "Load a jingle", 1);
    c.btSave = command(f, "btSave", -1, tab0, 1560, 120, 1335, 855, "Save current palette");
    c.btDelPal = command(f, "btDelPal", -1, tab0, 120, 1080, 1335, 855, "Delete current palette");
    c.btNew = command(f, "btNew", -1, tab0, 1560, 1080, 1335, 855, "New palette");
    auto* list = c.lstPal = f.add<ui::ListBox>("lstPal", -1, tab0);
    list->setAccessibleName(QStringLiteral("Palettes"));
    place(list, 3000, 120, 2295, 1815);
    list->setSorted(true);
    list->setFont(font("Arial", 11.25));
    auto* save = c.txtSave = f.add<ui::TextBox>("txtSave", -1, tab0);
    place(save, 1320, 1320, 615, 345);
    save->setVisible(false);
    c.PalNameCar = text(f, "PalNameCar", -1, tab0, 120, 1080, 3135, 195, "");
    c.PalNameCar->setVisible(false);

    QWidget* tab1 = c.fraTab[1];
    c.ckTmAnn = command(f, "ckTmAnn", -1, tab1, 1800, 120, 2325, 855, "Time announce", 1);
    c.ckTmAnn->setFont(font(kDisplayFace, 8));
    c.ckTmAnnAM = command(f, "ckTmAnnAM", -1, tab1, 4200, 120, 1125, 855, "Auto mix", 1);
    // Two buttons on this tab show the caption "Auto mix"; the spoken names keep them apart for a
    // screen reader.
    ui::setSpokenName(c.ckTmAnnAM, QStringLiteral("Time announce: Auto mix"));
    c.b_tmAnJin = command(f, "b_tmAnJin", -1, tab1, 1800, 1080, 2340, 855, "Jingle to play after...");
    c.b_tmAnJin->setUseMnemonic(false);
    c.b_tmAnJinAM = command(f, "b_tmAnJinAM", -1, tab1, 4200, 1080, 1125, 855, "Auto mix", 1);
    ui::setSpokenName(c.b_tmAnJinAM, QStringLiteral("Jingle to play after...: Auto mix"));
    // These three lamps start hidden in the tab's top left corner, where `box` puts them, so they
    // need a place before they are shown.
    c.fx_LEDtmAnJin = box(f, "fx_LEDtmAnJin", -1, tab1, 255, 105, 0x00FFFF80, false);
    c.loop_LEDtmAnJin = box(f, "loop_LEDtmAnJin", -1, tab1, 255, 105, 0x0080C0FF, false);
    c.seq_LEDtmAnJin = box(f, "seq_LEDtmAnJin", -1, tab1, 255, 105, 0x00BAFF00, false);
    for (auto* led : {c.fx_LEDtmAnJin, c.loop_LEDtmAnJin, c.seq_LEDtmAnJin})
        led->setEnabled(false);
    // The announcement time entry: minute, second and jingle delay, each with its spin control.
    struct Entry {
        const char *label, *caption, *field, *spin;
        ui::Label*& labelMember;
        ui::TextBox*& fieldMember;
        ui::UpDown*& spinMember;
        double top;
    } const entries[] = {{"lblMinute", "Minute:", "DTMinute", "UpDownDTMinute", c.lblMinute, c.DTMinute,
                          c.UpDownDTMinute, 120},
                         {"lblSecond", "Second:", "DTSecond", "UpDownDTSecond", c.lblSecond, c.DTSecond,
                          c.UpDownDTSecond, 600},
                         {"lblDelay", "Jingle delay (s):", "DTDelay", "UpDownDTDelay", c.lblDelay, c.DTDelay,
                          c.UpDownDTDelay, 1440}};
    for (const Entry& e : entries) {
        // The test on the top picks out the delay row, whose longer caption gets 510 of height to
        // wrap in: its label runs from 1320 to 1830, starting 120 above the field at 1440. The
        // minute label sits at 120 + 60 = 180 beside its field. Moving a row across 1000 would
        // change its label's shape.
        const bool delay = e.top > 1000;
        auto* label = e.labelMember = text(f, e.label, -1, tab1, 60, delay ? e.top - 120 : e.top + 60, 900,
                                           delay ? 510 : 255, e.caption);
        label->setWordWrap(true);
        auto* field = e.fieldMember = f.add<ui::TextBox>(e.field, -1, tab1);
        place(field, 960, e.top, 450, 390);
        auto* spin = e.spinMember = f.add<ui::UpDown>(e.spin, -1, tab1);
        place(spin, 1440, e.top, 255, 390);
        spin->setBuddyControl(field);
        ui::nameBy(field, label);
    }
    c.btPlus5 = command(f, "btPlus5", -1, tab1, 120, 1005, 1575, 375, "+5sec");
    c.btPlus5->setVisible(false);

    QWidget* tab2 = c.fraTab[2];
    // Room for the captions of both shipped languages in the fonts Debian has.
    c.lblRemLoc = text(f, "lblRemLoc", -1, tab2, 120, 180, 2220, 255, "Remote location URL:");
    auto* stream = c.cmbStream = f.add<ui::ComboBox>("cmbStream", -1, tab2);
    place(stream, 2400, 120, 2895, 315);
    ui::nameBy(stream, c.lblRemLoc);
    c.lblVoleLive = text(f, "lblVoleLive", -1, tab2, 120, 570, 840, 255, "Volume");
    c.btCoefVolLive = command(f, "btCoefVolLive", -1, tab2, 1020, 510, 300, 300, "x1");
    c.lblVolLive = text(f, "lblVolLive", -1, tab2, 1380, 570, 555, 255, "100 %");
    auto* slide = c.SlideVolLive = f.add<ui::Slider>("SlideVolLive", -1, tab2);
    place(slide, 1935, 390, 3315, 495);
    slide->setMax(100);
    ui::nameBy(slide, c.lblVoleLive);
    for (auto [member, name] :
         {std::pair{&c.ckAutoDuckLive, "ckAutoDuckLive"}, std::pair{&c.ckNoAutomixLive, "ckNoAutomixLive"}}) {
        const bool duck = member == &c.ckAutoDuckLive;
        auto* check = *member = f.add<ui::CheckBox>(name, -1, tab2);
        // The first check box takes 120 to 1920 and the second 1950 to 5295, which ends level with
        // the stream box above (2400 + 2895).
        place(check, duck ? 120 : 1950, 825, duck ? 1800 : 3345, 255);
        check->setCaption(duck ? QStringLiteral("Auto-ducking") : QStringLiteral("Exclude from Auto mix"));
    }
    c.ckPlayStream = command(f, "ckPlayStream", -1, tab2, 120, 1080, 1605, 495, "Play ext. source", 1);
    c.ckMixByTa = command(f, "ckMixByTa", -1, tab2, 1800, 1080, 1725, 495, "Auto mix by Time announce", 1);
    c.btRemUrl = command(f, "btRemUrl", -1, tab2, 3600, 1080, 1605, 495, "Remove remote location");
    auto* status = c.txtConDisp = f.add<ui::TextBox>("txtConDisp", -1, tab2);
    place(status, 120, 1680, 5175, 300);
    status->setAccessibleName(QStringLiteral("Source status"));

    QWidget* tab3 = c.fraTab[3];
    struct Tool {
        const char* name;
        ui::lvButtons_H*& member;
        const char* caption;
        const char* led;
        ui::PictureBox*& ledMember;
        ui::OleColor colour;
    } const row1[] = {{"ckPlayStopI", c.ckPlayStopI, "Play / Stop", "ps_LED", c.ps_LED, 0x008080FF},
                      {"ckAutoRepI", c.ckAutoRepI, "Auto repeat", "ar_LED", c.ar_LED, 0x0000FFFF},
                      {"ckTouchI", c.ckTouchI, "Touch play", "tc_LED", c.tc_LED, 0x0080FF80},
                      {"ckNoStopI", c.ckNoStopI, "No stop", "ns_LED", c.ns_LED, 0x00FFCC99}};
    // A tool's lamp sits 60 twips below its top, 105 high: its caption keeps below it (the face's own
    // margin is 2 pixels).
    const int underLamp = int(std::lround(165 / ui::TwipsPerPixel())) - 2;
    for (int n = 0; n < 4; ++n) {
        const Tool& t = row1[n];
        // The tools are 1200 wide and step by 1305, which gives 150, 1455, 2760 and 4065. The
        // lower row repeats these lefts as plain numbers, so a change here has to be made there
        // too.
        const double left = 150 + 1305 * n;
        auto* tool = t.member = command(f, t.name, -1, tab3, left, 120, 1200, 855, t.caption, 1);
        // At 15 twips to the pixel underLamp is 165 / 15 - 2 = 9 pixels. The colour and settings
        // tools have no lamp and keep their caption where it is.
        tool->setCaptionTop(underLamp);
        if (n == 1 || n == 2) // captioned as the panel's toggles
            ui::setSpokenName(tool, QStringLiteral("Options: ") + QString::fromLatin1(t.caption));
        t.ledMember = box(f, t.led, -1, tab3, 255, 105, t.colour, true);
        t.ledMember->Move(left + 360, 180);
    }
    c.ckLoopI = command(f, "ckLoopI", -1, tab3, 150, 1080, 1200, 855, "Loop / Sequential mode", 1);
    c.ckLoopI->setCaptionTop(underLamp);
    c.ckFXI = command(f, "ckFXI", -1, tab3, 1455, 1080, 1200, 855, "Effects", 1);
    c.ckFXI->setCaptionTop(underLamp);
    c.ckColorI = command(f, "ckColorI", -1, tab3, 2760, 1080, 1200, 855, "Colour", 1);
    c.btSettings = command(f, "btSettings", -1, tab3, 4065, 1080, 1200, 855, "Settings");
    c.lp_LED = box(f, "lp_LED", -1, tab3, 255, 105, 0x0080C0FF, true);
    c.lp_LED->Move(510, 1140);
    // This lamp shares one spot with lp_LED on the Loop tool, 150 + 360 and 1080 + 60, and only
    // lp_LED starts shown. Being made later, sq_LED covers the other if both are visible.
    c.sq_LED = box(f, "sq_LED", -1, tab3, 255, 105, 0x00BAFF00, false);
    c.sq_LED->Move(510, 1140);
    c.fx_LED = box(f, "fx_LED", -1, tab3, 255, 105, 0x00FFFF80, true);
    // Unlike the lamps at 360 from their tool's left, this one sits towards the right: 1455 + 870
    // = 2325, so it ends at 2580, 75 inside the tool's right edge.
    c.fx_LED->Move(2325, 1140);
    for (auto* led : {c.ps_LED, c.ar_LED, c.tc_LED, c.ns_LED, c.lp_LED, c.sq_LED, c.fx_LED})
        led->setEnabled(false);
    // Tab walks the shown tab's controls too: its buttons take the focus from the keyboard, with a mark.
    // The button class has no meta-object of its own, so a typed findChildren would hand back every widget.
    for (auto* frame : c.fraTab)
        for (auto* w : frame->findChildren<QWidget*>())
            if (dynamic_cast<ui::lvButtons_H*>(w))
                ui::NoFocusSubclass(w);
    // The announcement's time is typed before it is armed: its boxes come first, down the left column.
    const std::vector<QWidget*> announce = {
        c.DTMinute->editor(), c.DTSecond->editor(), c.DTDelay->editor(), c.ckTmAnn,
        c.ckTmAnnAM,          c.b_tmAnJin,          c.b_tmAnJinAM};
    // setTabOrder puts the second widget right after the first, so the chain is linked from front
    // to back; linked in another order, a later call could undo an earlier one.
    for (std::size_t i = 1; i < announce.size(); ++i)
        QWidget::setTabOrder(announce[i - 1], announce[i]);
}

// The frame is as high as the panel and its buttons use the rows of Exit and STOP ALL, tops 120
// and 1320 at a height of 1095, so the two frames line up side by side.
void buildMic(ui::Form& f, MainControls& c) {
    auto* mic = c.fraMic = box(f, "fraMic", -1, &f, kMicFrameWidth, kPanelHeight, ui::vbButtonFace, false);
    c.fraMicBorder = outline(f, "fraMicBorder", -1, mic, kMicFrameWidth, kPanelHeight);
    c.btMicTO = command(f, "btMicTO", -1, mic, 120, 120, 1215, 1095, "Talk Over");
    c.btMicPush = command(f, "btMicPush", -1, mic, 120, 1320, 1215, 1095, "Mic On");
    c.MicOL = box(f, "MicOL", -1, mic, 150, 150, ui::vbRed, false);
}

void buildStrip(ui::Form& f, MainControls& c) {
    auto* strip = c.fraTabMin =
        box(f, "fraTabMin", -1, &f, 11000, kStripButtonHeight + 240, ui::vbButtonFace, false);
    c.fraTabMinBorder = outline(f, "fraTabMinBorder", -1, strip, 11000, kStripButtonHeight + 240);
    // The first place of MinBt holds the control of index 1, so here the place in the array and
    // the index for a lookup by name differ by one.
    c.MinBt[0] = command(f, "MinBt", 1, strip, 0, 0, 750, kStripButtonHeight, "");
    c.MinBt[0]->setVisible(false);
}

void buildMeters(ui::Form& f, MainControls& c) {
    auto* vu = c.fraVu = box(f, "fraVu", -1, &f, kMeterFrameSize, 6000, ui::vbButtonFace, false);
    c.fraVUBorder = outline(f, "fraVUBorder", -1, vu, kMeterFrameSize, 6000);
    for (auto [member, name] : {std::pair{&c.VuL, "VuL"}, std::pair{&c.VuR, "VuR"}}) {
        auto* m = *member = f.add<peakbar::Glowbar>(name, -1, vu);
        m->InitProperties();
        m->setMaxLevel(300);
        m->setLevel(0);
        ui::geometry::move(m, member == &c.VuL ? 75 : 330, 75, 210, 5000);
    }
    // Each letter is centred on its meter: 105 + 75 and 75 + 105 both give 180 for the left one,
    // 360 + 75 and 330 + 105 both give 435 for the right one.
    for (auto [member, name] : {std::pair{&c.lblL, "lblL"}, std::pair{&c.lblR, "lblR"}}) {
        const bool left = member == &c.lblL;
        *member = text(f, name, -1, vu, left ? 105 : 360, 5760, 150, 195, left ? "L" : "R");
        (*member)->setAlignment(2);
    }
    // Centred between the two meters, at about 307 from the left. Its icon face is not set here
    // but by ApplyGlyphFonts; until that has run the label keeps its default font.
    auto* src = c.lblVUSrc = text(f, "lblVUSrc", -1, vu, 225, 5805, 165, 240, "p");
    src->setAlignment(2);
    src->setVisible(false);
}

} // namespace

void BuildMainDesign(frmMain& f) {
    f.setCaption(QStringLiteral("Stingrack"));
    f.setBackColor(ui::vbButtonFace);
    f.resize(800, 600);

    // These two frames are made first, so the frames of BuildControlDesign, which are children of
    // the same window, are stacked above them.
    auto* jingles = box(f, "fraJingles", -1, &f, 11000, 6000, ui::vbButtonFace, true);
    auto* jinglesBorder = outline(f, "fraJinglesBorder", -1, jingles, 11000, 6000);
    auto* hot = box(f, "fraHotJingles", -1, &f, 11000, 1380, ui::vbButtonFace, true);
    auto* hotBorder = outline(f, "fraHotJinglesBorder", -1, hot, 11000, 1380);

    // The assignment replaces the whole of `f.fixed`, so the pointers to the grid frames are
    // stored after it; set before, they would be lost.
    MainControls& c = f.fixed = BuildControlDesign(f);
    c.fraJingles = jingles;
    c.fraJinglesBorder = jinglesBorder;
    c.fraHotJingles = hot;
    c.fraHotJinglesBorder = hotBorder;

    // Made after the frames, the grips lie above them and can still be reached where a frame
    // covers the same spot.
    for (int i = 0; i < 8; ++i)
        c.picSizeGrip[std::size_t(i)] = box(f, "picSizeGrip", i, &f, 120, 120, ui::vbButtonFace, true);

    buildSlotZero(f, jingles);

    // The start-up cover, above every other control while it shows.
    c.picMask = box(f, "picMask", -1, &f, 120, 120, ui::vbButtonFace, false);
}

// It asks for a plain form and not a frmMain, so the same controls can be built on another form.
// The grid frames, the size grips and the cover are not made here and are left to the caller.
MainControls BuildControlDesign(ui::Form& f) {
    MainControls c;
    buildPanel(f, c);
    buildTabs(f, c);
    buildMic(f, c);
    buildStrip(f, c);
    buildMeters(f, c);
    return c;
}

// Must run after BuildMainDesign, which sets the pointer used here.
void ApplyGlyphFonts(frmMain& f) {
    f.fixed.lblVUSrc->setFont(font(kIconFace, 12));
}

} // namespace sr::mainwindow

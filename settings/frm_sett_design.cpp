// The dialog's controls, their places (twips) and their built-in texts.
#include "settings/frm_sett.h"

#include "settings/colour_boxes.h"
#include "settings/design_helpers.h"

namespace sr::settings {

// Builds the settings dialog's window, its tab control, some working lists and the tall panel
// behind the third tab. buildFrame has to run before the other builders, because they use
// picIntFrame as the parent of what they create. Those four share one running vertical position,
// top: each lays its rows from there downward and leaves top below its last row for the next
// group. Controls are made through put or a small helper that takes the dialog, a name, a parent
// and a place, and buildMeters finds its controls again by those names.
void frmSett::buildFrame() {
    setCaption(QStringLiteral("Configuration settings"));
    setFixedToolWindow();
    setKeyPreview(true);
    setDialogKeys(false); // its own keys: Enter does nothing, Esc closes
    setFontSize(8);
    // Other places depend on this width: the tab control and the Close button both end at 5775,
    // leaving a margin, while the working lists start at 6000, just past the right edge.
    setWidth(6000);
    TabSt = put<ui::SSTab>(*this, "TabSt", this, 120, 120, 5655, 7815);
    TabSt->setTabs(4);
    // Qt reads a single ampersand in a caption as the mark of a shortcut letter, so it is doubled
    // to show one.
    TabSt->setTabCaption(0, QStringLiteral(" Display && MIDI "));
    TabSt->setTabCaption(1, QStringLiteral("Audio"));
    TabSt->setTabCaption(2, QStringLiteral("Interface"));
    TabSt->setTabCaption(3, QStringLiteral("Support"));
    btHelp = button(*this, "btHelp", this, 120, 8040, 2775, 735, "Help");
    btOK = button(*this, "btOK", this, 3000, 8040, 2775, 735, "Close");
    for (ui::lvButtons_H* b : {btHelp, btOK}) {
        b->setFontName(QStringLiteral("MS Sans Serif"));
        b->setFontSize(13.5);
    }

    // This is the viewport for the panel created below. It is 7470 high and the panel 16320, so
    // less than half of the panel fits at once. The scroll bar ends at 5640 like the viewport and
    // so takes its last 255 twips; panel controls should stay left of 5385 or so where possible.
    picIntContainer = put<ui::PictureBox>(*this, "picIntContainer", TabSt, 15, 315, 5625, 7470);
    picIntContainer->setBorderStyle(0);
    TabSt->placeOnTab(picIntContainer, 2);
    ucScrollbarV = put<ui::ucScrollbar>(*this, "ucScrollbarV", TabSt, 5385, 345, 255, 7455);
    ucScrollbarV->setOrientation(Qt::Vertical);
    TabSt->placeOnTab(ucScrollbarV, 2);
    // The panel is designed outside the tab control; the fill moves it into the viewport.
    picIntFrame = put<ui::PictureBox>(*this, "picIntFrame", this, 0, 9000, 5820, 16320);
    picIntFrame->setBorderStyle(0);
    // Until it is moved the panel lies at 9000, under the two buttons that end at 8775, so it
    // stays hidden there.
    picIntFrame->setVisible(false);
    picFocus = put<ui::PictureBox>(*this, "picFocus", picIntFrame, 5520, 60, 60, 60);
    picFocus->setBorderStyle(0);
    // The focus is parked here by the program, never tabbed to: it stands off the panel.
    picFocus->setFocusPolicy(Qt::ClickFocus);

    // These three share one spot because none of them is shown, so their places carry no meaning.
    lstInDevs = put<ui::ListBox>(*this, "lstInDevs", this, 6000, 0, 100, 100);
    lstOutDevs = put<ui::ListBox>(*this, "lstOutDevs", this, 6000, 0, 100, 100);
    cmbOutDevsGUI = put<ui::ComboBox>(*this, "cmbOutDevsGUI", this, 6000, 0, 100, 315);
    // The casts give the braced list a single element type; a ListBox pointer and a ComboBox
    // pointer side by side would not let the compiler deduce one.
    for (QWidget* w : {static_cast<QWidget*>(lstInDevs), static_cast<QWidget*>(lstOutDevs),
                       static_cast<QWidget*>(cmbOutDevsGUI)})
        w->setVisible(false);
    // The names count from one and the first has no digit, while the array counts from zero:
    // lstbox[1] is the control named "lstbox2". Each list is 1815 high with a step of 1935, which
    // leaves 120 between them, so the fifth starts at 120 + 1935 * 4 = 7860.
    const char* work[5] = {"lstbox", "lstbox2", "lstbox3", "lstbox4", "lstbox5"};
    for (int i = 0; i < 5; ++i)
        lstbox[std::size_t(i)] = put<ui::ListBox>(*this, work[i], this, 6000, 120 + 1935 * i, 9000, 1815);
}

// The caller's top is both the start and the result: the steps add up to 3990, so a start of 0
// gives 3990. A new row needs its own step, which then pushes down whatever is built after it.
void frmSett::buildGeneral(double& top) {
    QWidget* p = picIntFrame;
    heading(*this, "lblOverallApp", p, top, "Overall appearance");
    top += 330;
    // Labels beside a taller list or number box start 30 lower, so that their text stands level
    // with the text in the box.
    label(*this, "lblLang", p, 120, top + 30, 1200, "Language");
    cmbLang = list(*this, "cmbLang", p, 1320, top, 2160);
    // In a sorted list an entry's position follows the alphabet and not the order of adding, so
    // code that needs a certain language should not count on a fixed index.
    cmbLang->setSorted(true);
    btLangEditor = button(*this, "btLangEditor", p, 3600, top, 1800, 315, "Language Editor");
    top += 390;
    ckFullScreen = check(*this, "ckFullScreen", p, 120, top, 2700, "Fullscreen (F11)");
    ckOnTop = check(*this, "ckOnTop", p, 2940, top, 2500, "Always On Top");
    top += 300;
    ckConfirmExit = check(*this, "ckConfirmExit", p, 120, top, 2700, "Ask confim on exit");
    ckShutdownOnQuit = check(*this, "ckShutdownOnQuit", p, 2940, top, 2500, "Replace Exit for Shutdown");
    top += 300;
    ckHoldExitToShutDown = check(*this, "ckHoldExitToShutDown", p, 120, top, 2700, "Hold Exit to shut down");
    top += 300;
    ckDisplayJingleSearch = check(*this, "ckDisplayJingleSearch", p, 120, top, 2700, "Enable jingles search");
    ckResultsInSearch = check(*this, "ckResultsInSearch", p, 2940, top, 2500, "List found jingles");
    top += 300;
    label(*this, "lblAutoClJSearchSec", p, 120, top + 30, 4200,
          "Inactivity delay (in sec.) before automatic close");
    TxtAutoClJSearch = number(*this, "TxtAutoClJSearch", p, 4440, top);
    // The spin control is tied to the number box passed last, so the box has to be created and
    // assigned first. The other box and spin pairs follow the same order.
    UpDownAutoClJSearch = spin(*this, "UpDownAutoClJSearch", p, TxtAutoClJSearch);
    top += 330;
    label(*this, "lblJSearchBlinks", p, 120, top + 30, 4200, "Number of blinks of the found jingles");
    TxtBlinksJSearch = number(*this, "TxtBlinksJSearch", p, 4440, top);
    UpDownBlinksJSearch = spin(*this, "UpDownBlinksJSearch", p, TxtBlinksJSearch);
    top += 330;
    ckCenterLstPal = check(*this, "ckCenterLstPal", p, 120, top, 2700, "Center selected palette");
    ckLoopLstPal = check(*this, "ckLoopLstPal", p, 2940, top, 2500, "Loop the palette list");
    top += 300;
    ckBringPalTab = check(*this, "ckBringPalTab", p, 120, top, 5300, "Bring Palettes tab on palette change");
    top += 300;
    ckDarkLstPal =
        check(*this, "ckDarkLstPal", p, 120, top, 4500, "Palettes list colors matched to display colors");
    // The long check box before it ends at 4620, which leaves this short one its own place on the
    // same row; widening the first would make them overlap.
    ckRevLstPalCol = check(*this, "ckRevLstPalCol", p, 4680, top, 800, "Inv.");
    top += 330;
    btMinimalView = button(*this, "btMinimalView", p, 120, top, 4560, 375, "Minimalist views (F9) ");
    btMVButtons = button(*this, "btMVButtons", p, 4800, top, 600, 375, "A");
    // The caption is a single letter, so the accessible name is what tells a screen reader user
    // what the button is for.
    btMVButtons->setAccessibleName(QStringLiteral("Minimal view elements"));
    top += 480;
}

// Advances top by 4170 in all. The grid in the middle takes its captions and control names from
// the buttonColourBoxes table, while the rows around it are written out here.
void frmSett::buildColours(double& top) {
    QWidget* p = picIntFrame;
    ckDarkMode = check(*this, "ckDarkMode", p, 120, top, 2000, "Custom colors");
    top += 300;
    label(*this, "lblDarkModeText", p, 360, top + 15, 2700, "Text (excepted jingles buttons)");
    ColDarkFore = colourBox(*this, "ColDarkFore", p, 3060, top, 420);
    label(*this, "lblDarkModeBG", p, 3720, top + 15, 1000, "Background");
    ColDarkBack = colourBox(*this, "ColDarkBack", p, 4740, top, 420);
    top += 330;
    heading(*this, "lblBtnColors", p, top, "Buttons colors");
    top += 300;
    const auto& boxes = buttonColourBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Even entries go to the left column and odd ones to the right, and the integer division
        // gives both the same row. For i = 3 the label starts at 2820, the row is top + 1 * 285
        // and the box stands at 2820 + 1980 = 4800.
        const double left = i % 2 == 0 ? 120 : 2820, rowTop = top + double(i / 2) * 285;
        // All these labels have the same name and are told apart by the index, which is also the
        // entry's place in the table and the box's place in ButtonColourBoxes. Reordering the
        // table therefore moves all three together.
        label(*this, "lblCol", p, left, rowTop + 15, 1980, boxes[i].caption, int(i));
        ButtonColourBoxes.at(i) = colourBox(*this, boxes[i].name, p, left + 1980, rowTop, 420, 240);
    }
    // The height is fixed at seven rows, enough for 14 boxes, and does not follow the table's
    // size. A fifteenth box would start at top + 1995 and run into the next label, so a longer
    // table needs a larger factor here.
    top += 7 * 285 + 45;
    label(*this, "lblColForeCB", p, 120, top + 15, 4200, "Text for colored (excepted jingles) buttons");
    ColForeCB = colourBox(*this, "ColForeCB", p, 4740, top, 420);
    top += 330;
    label(*this, "lblBtnBright", p, 120, top + 60, 1800, "Color brightness");
    SlideShade = put<ui::Slider>(*this, "SlideShade", p, 1920, top, 3480, 375);
    // The range is symmetrical, so zero is the middle of the slider.
    SlideShade->setMin(-150);
    SlideShade->setMax(150);
    top += 420;
    label(*this, "lblBrightTresh", p, 120, top + 60, 1800, "Brightness threshold");
    SlideThreshold = put<ui::Slider>(*this, "SlideThreshold", p, 1920, top, 3480, 375);
    SlideThreshold->setMin(0);
    SlideThreshold->setMax(240);
    top += 450;
}

// The rows here are written with their designed positions and shifted together by row(), instead
// of adding to top after each one. Only the start and the end use top, so a row can be moved by
// changing its own numbers.
void frmSett::buildButtons(double& top) {
    QWidget* p = picIntFrame;
    // The group never starts above 7995. If the groups before it end at 7500 the gap is left
    // empty; if they end at 8100 it starts at 8100.
    top = std::max(top, 7995.0);
    // The two waiting labels stand on the heading's line, to the right of its text, and begin
    // hidden. They share the name of the ordinary labels below, so their indexes 21 and 22 keep
    // clear of 0 to 5.
    auto* hourglass = lblJingPerPalWait[0] = label(*this, "lblJingPerPal", p, 2640, top, 240, "\u231B", 21);
    hourglass->setForeColor(0x0000FF);
    hourglass->setVisible(false);
    auto* wait = lblJingPerPalWait[1] = label(*this, "lblJingPerPal", p, 2880, top, 1500, "Please wait", 22);
    wait->setForeColor(0x0000FF);
    wait->setFontItalic(true);
    wait->setVisible(false);
    heading(*this, "lblJBtn", p, top + 45, "Jingles buttons");
    // With top at 7995 the base is 7995 + 345 - 8340 = 0 and the designed positions hold as
    // written. With top at 8100 the base is 105, and row(8370) gives 8475.
    double base = top + 345 - 8340; // rows below keep their designed spacing
    // The capture by reference matters: base is raised twice further down, and the later calls
    // have to see the new value.
    auto row = [&](double designTop) { return base + designTop; };

    label(*this, "lblJingPerPal", p, 120, row(8370), 2100, "Jingles per palette", 0);
    btRecallSRP = button(*this, "btRecallSRP", p, 2235, row(8340), 345, 315, "Q");
    // The letter is drawn as a symbol of this font, hence the accessible name below, which puts
    // the button's purpose in words.
    btRecallSRP->setFontName(QStringLiteral("SRN"));
    btRecallSRP->setFontSize(12);
    btRecallSRP->setAccessibleName(QStringLiteral("Default grid"));
    cmbJingRows = list(*this, "cmbJingRows", p, 2640, row(8340), 615);
    label(*this, "lblJingPerPal", p, 3300, row(8370), 600, "rows", 1);
    cmbJingCols = list(*this, "cmbJingCols", p, 3960, row(8340), 615);
    label(*this, "lblJingPerPal", p, 4620, row(8370), 900, "columns", 2);

    label(*this, "lblJingPerPal", p, 120, row(8730), 1440, "Hot Jingles (F10)", 3);
    // The position list shows "At bottom" whole; the rows count and the height labels make room.
    cmbHotJinglesPos = list(*this, "cmbHotJinglesPos", p, 1560, row(8700), 1215);
    fill(cmbHotJinglesPos, "Hidden,At top,At bottom");
    cmbHotJinglesRows = list(*this, "cmbHotJinglesRows", p, 2835, row(8700), 495);
    label(*this, "lblJingPerPal", p, 3375, row(8730), 500, "rows", 4);
    label(*this, "lblJingPerPal", p, 3915, row(8730), 720, "Height", 5);
    cmbHotJinglesHeight = list(*this, "cmbHotJinglesHeight", p, 4680, row(8700), 615);

    label(*this, "lblJLblFrmt", p, 120, row(9090), 800, "Format");
    cmbJLblFrmt = list(*this, "cmbJLblFrmt", p, 960, row(9060), 4350);
    // Each entry is written in the style it stands for, so the list shows its own examples. The
    // commas separate the entries, so no entry can contain one.
    fill(cmbJLblFrmt,
         "OriGinaL nAmE,lowercase name,UPPERCASE NAME,Upper Initials,Upper Initials And The Rest In "
         "Lowercase,Upper first initial,Upper first");

    label(*this, "lblJLblSep", p, 120, row(9480), 2200, "Label line return");
    TxtJLblSep = number(*this, "TxtJLblSep", p, 2400, row(9450), 480);
    ckJDispDuration = check(*this, "ckJDispDuration", p, 2940, row(9450), 2500, "Display durations");

    ckJU2Sp = check(*this, "ckJU2Sp", p, 120, row(9825), 2760, "Display \" \" instead of \"_\"");
    ckJoinedJButtons = check(*this, "ckJoinedJButtons", p, 2940, row(9825), 2500, "Joined buttons (ALT F9)");

    label(*this, "lblJNumbPos", p, 120, row(10170), 2700, "Button number position");
    cmbJNumbPos = list(*this, "cmbJNumbPos", p, 2880, row(10140), 2430);
    fill(cmbJNumbPos, "Hidden,At left,At right");

    label(*this, "lblJLblFont", p, 120, row(10530), 800, "Font");
    cmbJLblFont = list(*this, "cmbJLblFont", p, 960, row(10500), 4350);
    cmbJLblFont->setSorted(true);

    label(*this, "lblJLblSz", p, 120, row(10905), 800, "Style");
    label(*this, "lblJSize", p, 1320, row(10905), 900, "Size");
    TxtJLblSz = number(*this, "TxtJLblSz", p, 2280, row(10875), 435);
    UpDownTxtJLblSz = spin(*this, "UpDownTxtJLblSz", p, TxtJLblSz);
    ckJFontAutoSize = check(*this, "ckJFontAutoSize", p, 3000, row(10875), 700, "Auto");
    ckJFontBold = check(*this, "ckJFontBold", p, 3720, row(10875), 700, "Bold");
    ckJFontItalic = check(*this, "ckJFontItalic", p, 4440, row(10875), 900, "Italic");

    label(*this, "lblJColors", p, 120, row(11265), 800, "Colors");
    label(*this, "lblJText", p, 900, row(11265), 480, "Text");
    ColFt = colourBox(*this, "ColFt", p, 1380, row(11250));
    label(*this, "lblJTextCB", p, 1920, row(11265), 2820, "Text for colored buttons");
    ColFtCB = colourBox(*this, "ColFtCB", p, 4800, row(11250));

    label(*this, "lblJPlayingColor", p, 120, row(11625), 2100, "Playing jingles colors");
    label(*this, "lblJPlayingColorText", p, 2280, row(11625), 540, "Text");
    ColPJF = colourBox(*this, "ColPJF", p, 2880, row(11610));
    label(*this, "lblJPlayingColorBG", p, 3420, row(11625), 1100, "Background");
    ColPJ = colourBox(*this, "ColPJ", p, 4560, row(11610));
    // The button is 555 high and runs from 11610 to 12165, beside both this row's box and the one
    // at 11970 in the next row.
    btColPJCopy = button(*this, "btColPJCopy", p, 5070, row(11610), 345, 555, "S");
    btColPJCopy->setAccessibleName(QStringLiteral("Copy playing colour"));

    // The sentence takes two lines in the fonts Debian has; the rows below make room for the second.
    auto* another = label(*this, "lblJPlayingColorAnotherPal", p, 120, row(11985), 4400,
                          "Playing jingle background color when changing palette");
    another->setWordWrapValue(true);
    another->setHeight(405);
    ColPJAnotherPal = colourBox(*this, "ColPJAnotherPal", p, 4560, row(11970));
    // The label above runs from 11985 to 12390. Without this shift the next label would start at
    // 12255, inside it; with 150 more it starts at 12405.
    base += 150;

    // The caption takes two lines so that the list shows its longest place whole; the rows below make room.
    auto* bar = label(*this, "lblJRemLev", p, 120, row(12255), 960, "Remaining time bar");
    bar->setWordWrapValue(true);
    bar->setHeight(405);
    cmbJRemLevPos = list(*this, "cmbJRemLevPos", p, 1140, row(12300), 2880);
    fill(cmbJRemLevPos, "Hidden,At the top of the buttons,At the bottom of the buttons");
    ColJRemLev = colourBox(*this, "ColJRemLev", p, 4080, row(12300), 420, 315);
    // The two background boxes are stacked: 150 high each with 15 between them, they fill the same
    // 315 as the box on their left.
    ColJRemLevBg = colourBox(*this, "ColJRemLevBg", p, 4560, row(12300), 495, 150);
    ColJRemLevBgPl = colourBox(*this, "ColJRemLevBgPl", p, 4560, row(12465), 495, 150);
    btJRemLevColBgCopy = button(*this, "btJRemLevColBgCopy", p, 5070, row(12300), 345, 315, "S");
    btJRemLevColBgCopy->setAccessibleName(QStringLiteral("Copy bar background"));
    // The two-line caption ends at 12255 + 405 = 12660, exactly where the next label is designed,
    // so 75 more keeps them apart.
    base += 75;

    label(*this, "lblJRemLevThickness", p, 120, row(12660), 960, "Thickness");
    cmbJRemLevThickness = list(*this, "cmbJRemLevThickness", p, 1140, row(12630), 2880);
    fill(cmbJRemLevThickness, "Thin,Normal,Thick");
    label(*this, "lblJRemLevTrGb", p, 4200, row(12660), 840, "Transp.");
    // The caption is empty because the label on the left names the box, so the accessible name has
    // to carry the text.
    ckJRemLevTrBg = check(*this, "ckJRemLevTrBg", p, 5070, row(12630), 300, "");
    ckJRemLevTrBg->setAccessibleName(QStringLiteral("Transparent bar background"));
    // Both shifts are still in base here: with a start of 7995 it is 225, and top becomes 13225.
    top = row(13000);
}

// Advances top by 2760. Started at 13225 it ends at 15985, inside the panel's height of 16320;
// more rows here may need a taller panel.
void frmSett::buildMeters(double& top) {
    QWidget* p = picIntFrame;
    heading(*this, "lblVUmeters", p, top, "VU-meters");
    top += 300;
    // Both buttons share a name and differ by index: 0 carries the words, 1 the picture of the
    // position.
    btVUPos[0] = put<ui::lvButtons_H>(*this, "btVUPos", p, 120, top, 1800, 315, 0);
    btVUPos[0]->setCaption(QStringLiteral("Change position"));
    // Wide enough for the glyph strings with their blanks, which picture where the meters stand.
    btVUPos[1] = put<ui::lvButtons_H>(*this, "btVUPos", p, 1950, top, 480, 315, 1);
    btVUPos[1]->setAccessibleName(QStringLiteral("Meter position"));
    ckTestVU = check(*this, "ckTestVU", p, 2520, top, 2880, "Test VU-meters");
    ckTestVU->setStyle(1);
    top += 375;
    ckVUgradient = check(*this, "ckVUgradient", p, 120, top, 1080, "Gradient");
    ckVUsolid = check(*this, "ckVUsolid", p, 1260, top, 840, "Solid");
    ckVUpeak = check(*this, "ckVUpeak", p, 2160, top, 840, "Peak");
    label(*this, "lblPeakDuration", p, 3060, top + 15, 1260, "Peaks duration");
    TxtVUPeakDelay = number(*this, "TxtVUPeakDelay", p, 4335, top, 495);
    // The control's name is not the member's name here, nor for the two other spin controls below.
    // The list at the end looks controls up by name, so it has to use this longer form.
    UpDownVUPeakDelay = spin(*this, "UpDownTxtVUPeakDelay", p, TxtVUPeakDelay);
    label(*this, "lblVUPeakDelayms", p, 5115, top + 15, 300, "ms");
    top += 345;
    label(*this, "lblVUspeed", p, 120, top + 60, 1200, "Refresh rate");
    SlideVU = put<ui::Slider>(*this, "SlideVU", p, 1320, top, 2760, 375);
    SlideVU->setMin(-10);
    SlideVU->setMax(-1);
    // The limits are set first, so that the starting value of -4 already lies within them.
    SlideVU->setValue(-4);
    ckVUresidual = check(*this, "ckVUresidual", p, 4200, top + 60, 1200, "Residual");
    top += 420;
    picVUBackground = colourBox(*this, "picVUBackground", p, 120, top, 420);
    label(*this, "lblVUBackground", p, 660, top + 15, 4700, "VU-meters background color");
    top += 330;
    // The row reads as a scale from 0 to 100 percent: the low colour, the level where the middle
    // begins, the middle colour, the level where the high begins, and the high colour.
    label(*this, "lbl0pc", p, 120, top + 15, 480, "0 %");
    picLowlvl = colourBox(*this, "picLowlvl", p, 600, top, 660);
    TxtVUMid = number(*this, "TxtVUMid", p, 1320, top, 435);
    UpDownVUMid = spin(*this, "UpDownTxtVUMid", p, TxtVUMid);
    picMidlvl = colourBox(*this, "picMidlvl", p, 2070, top, 1020);
    TxtVUHi = number(*this, "TxtVUHi", p, 3150, top, 435);
    UpDownVUHi = spin(*this, "UpDownTxtVUHi", p, TxtVUHi);
    picHilvl = colourBox(*this, "picHilvl", p, 3900, top, 660);
    label(*this, "lbl100pc", p, 4620, top + 15, 700, "100 %");
    top += 345;
    label(*this, "lblVUpreset", p, 120, top, 5300, "VU-meters's colors and levels preset:");
    top += 270;
    cmbVUpreset = put<ui::ComboBox>(*this, "cmbVUpreset", p, 120, top, 3000, 315);
    cmbVUpreset->setSorted(true);
    btAddVUpreset = button(*this, "btAddVUpreset", p, 3180, top, 1080, 315, "Add");
    btDelVUpreset = button(*this, "btDelVUpreset", p, 4320, top, 1080, 315, "Delete");
    // Both preset buttons start disabled, and nothing in this builder enables them.
    btAddVUpreset->setEnabled(false);
    btDelVUpreset->setEnabled(false);
    top += 375;
    // Collects what was built here, except the heading and the two position buttons, so that the
    // options can be handled as one group. It has to come after the controls exist, and a renamed
    // or added control must be changed here too. The entries are appended, so a second call would
    // list each control twice.
    for (const char* name : {"ckVUgradient",     "ckVUsolid",       "ckVUpeak",
                             "lblPeakDuration",  "TxtVUPeakDelay",  "UpDownTxtVUPeakDelay",
                             "lblVUPeakDelayms", "lblVUspeed",      "SlideVU",
                             "ckVUresidual",     "picVUBackground", "lblVUBackground",
                             "lbl0pc",           "picLowlvl",       "TxtVUMid",
                             "UpDownTxtVUMid",   "picMidlvl",       "TxtVUHi",
                             "UpDownTxtVUHi",    "picHilvl",        "lbl100pc",
                             "lblVUpreset",      "cmbVUpreset",     "btAddVUpreset",
                             "btDelVUpreset",    "ckTestVU"})
        VUOptions.push_back(need<QWidget>(QString::fromLatin1(name)));
}

} // namespace sr::settings

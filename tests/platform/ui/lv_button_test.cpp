// The image button: caption rules, events with their arguments, colours read back as written, two-state
// value.
#include "platform/ui/lv_button.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sr::ui;

namespace {
// Drives the button with synthetic Qt events and direct setters and compares what it reports
// through its callback members. Recorder points MouseDown, MouseUp and Click at lambdas that
// append to one log, so a single vector comparison checks both the arguments and their order. The
// lambdas hold the Recorder's own address, so it must stay alive and in place while the button can
// still raise events. The drop tests use the button's data object helpers first and then real Qt
// drag events, where the answer given to the source matters.
struct Recorder {
    std::vector<std::string> log;
    void attach(lvButtons_H& b) {
        b.MouseDown = [this](int btn, int sh, float x, float y) {
            // The float position is cut to whole twips so that the log lines compare as plain
            // text.
            log.push_back("down " + std::to_string(btn) + " " + std::to_string(sh) + " " +
                          std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
        };
        b.MouseUp = [this](int btn, int sh, float, float) {
            log.push_back("up " + std::to_string(btn) + " " + std::to_string(sh));
        };
        b.Click = [this] { log.push_back("click"); };
    }
};
} // namespace

TEST(lvButtons_H, DoubledAmpersandShowsOneAndJingleButtonsTakeNoAccessKey) {
    lvButtons_H b;
    b.setCaption(QStringLiteral("A && B"));
    EXPECT_EQ(b.displayText(), QStringLiteral("A & B"));
    EXPECT_TRUE(b.accessKey().isNull());
    EXPECT_EQ(b.Caption(), QStringLiteral("A && B"));

    // With access keys off a single ampersand is shown as written, while CR LF still becomes one
    // line feed in the shown text.
    b.setUseMnemonic(false);
    b.setCaption(QStringLiteral("Rock &Roll\r\nÉté"));
    EXPECT_EQ(b.displayText(), QStringLiteral("Rock &Roll\nÉté"));
    EXPECT_TRUE(b.accessKey().isNull());

    // The caption is not set again here: switching the flag must read the stored caption afresh
    // and find the R.
    b.setUseMnemonic(true);
    EXPECT_EQ(b.accessKey(), QChar('R'));
}

TEST(lvButtons_H, AltLetterFiresOnlyWhereAccessKeysAreOn) {
    QWidget window;
    window.resize(300, 200);
    auto* jingle = new lvButtons_H(&window);
    jingle->setUseMnemonic(false);
    jingle->setCaption(QStringLiteral("Rock &Roll"));
    auto* command = new lvButtons_H(&window);
    command->setCaption(QStringLiteral("&Help"));
    command->move(0, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts reach only the active window, and activation comes later through the event loop,
    // so the keys must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int jingleClicks = 0, helpClicks = 0;
    jingle->Click = [&] { ++jingleClicks; };
    command->Click = [&] { ++helpClicks; };
    // Both keys go to the window and not to a button, so only the access key can choose which
    // button clicks.
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(jingleClicks, 0);
    EXPECT_EQ(helpClicks, 1);
}

TEST(lvButtons_H, MouseEventsCarryButtonShiftAndTwipsThenClickOnLeftRelease) {
    // 96 dpi makes 15 twips per pixel, so the press at pixel (10, 4) must arrive as 150,60.
    setLogicalDpiOverride(96);
    QWidget window;
    auto* b = new lvButtons_H(&window);
    b->setGeometry(0, 0, 80, 40);
    window.show();
    Recorder r;
    r.attach(*b);
    QTest::mousePress(b, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 4));
    EXPECT_TRUE(b->isDown());
    QTest::mouseRelease(b, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 4));
    // The shift argument is a sum of bits, Shift 1, Ctrl 2 and Alt 4, so Shift with Alt gives 5.
    // The buttons count as left 1, right 2 and middle 4.
    QTest::mousePress(b, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(2, 2));
    QTest::mouseRelease(b, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(2, 2));
    QTest::mousePress(b, Qt::MiddleButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(b, Qt::MiddleButton, Qt::NoModifier, QPoint(2, 2));
    // A left press released outside the button is no click.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Pixel 200 lies beyond the 80 pixel width. The release is still reported to the button that
    // took the press, but no click follows.
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(200, 2));
    const std::vector<std::string> want = {"down 1 2 150,60", "up 1 2",         "click",
                                           "down 2 5 30,30",  "up 2 5",         "down 4 0 30,30",
                                           "up 4 0",          "down 1 0 30,30", "up 1 0"};
    EXPECT_EQ(r.log, want);
    // The override is shared by the whole process; 0 removes it, so later tests read the screen's
    // own DPI.
    setLogicalDpiOverride(0);
}

TEST(lvButtons_H, ColoursReadBackAsWrittenAndStyleSetsTheFont) {
    lvButtons_H b;
    EXPECT_EQ(b.BackColor(), vbButtonFace);
    b.setBackColor(0x8080FF);
    b.setForeColor(0xFFFFFF);
    EXPECT_EQ(b.BackColor(), 0x8080FF);
    EXPECT_EQ(b.ForeColor(), 0xFFFFFF);
    // A system colour must read back as its own code, not as the palette colour it is painted
    // with.
    b.setBackColor(vbButtonFace);
    EXPECT_EQ(b.BackColor(), vbButtonFace);

    struct Case {
        int style;
        bool bold, italic;
    };
    // One button runs through all the styles, so each step must also clear what the last one set:
    // going from 2 to 4 has to drop bold as well as add italic.
    for (const Case& c :
         {Case{0, false, false}, Case{2, true, false}, Case{4, false, true}, Case{6, true, true}}) {
        b.setFontStyle(c.style);
        EXPECT_EQ(b.FontStyle(), c.style);
        EXPECT_EQ(b.font().bold(), c.bold) << c.style;
        EXPECT_EQ(b.font().italic(), c.italic) << c.style;
    }
}

TEST(lvButtons_H, TheFacePaintsInTheColourWritten) {
    lvButtons_H b;
    b.resize(60, 30);
    b.setBackColor(RGB(0, 0, 255));
    // grab() renders the widget without showing a window. RGB(0, 0, 255) keeps blue in the high
    // byte, so a swapped byte order would paint red here.
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(30, 5), QColor(0, 0, 255));
}

// A word wider than the face shrinks the caption's font only where the button asks for it; a lamp's room
// at the top moves the caption below it; a copied design keeps both.
TEST(lvButtons_H, FitWordsShrinksOnlyALongWordAndCaptionTopKeepsTheLampFree) {
    lvButtons_H b;
    b.resize(70, 70);
    QFont f = b.font();
    f.setPointSizeF(12);
    f.setBold(true);
    b.setFont(f);
    b.setCaption(QStringLiteral("TOUT ARRÊTER"));
    const QString word = QStringLiteral("ARRÊTER");
    EXPECT_EQ(b.captionFont(), b.font()); // off by default: a jingle keeps the size chosen for it
    // The word must really be too wide at 12 points; otherwise the shrink checks below would prove
    // nothing.
    ASSERT_GT(QFontMetrics(b.font()).horizontalAdvance(word), b.captionRect().width());
    // Only the caption font shrinks, until the widest word fits the caption's rectangle; the bold
    // weight is kept.
    b.setFitWords(true);
    EXPECT_LT(b.captionFont().pointSizeF(), 12);
    EXPECT_TRUE(b.captionFont().bold());
    EXPECT_LE(QFontMetrics(b.captionFont()).horizontalAdvance(word), b.captionRect().width());
    b.setCaption(QStringLiteral("STOP"));
    EXPECT_EQ(b.captionFont().pointSizeF(), 12); // short words keep the design's size

    const QRect whole = b.captionRect();
    // Only the top edge moves down by 9 pixels. The bottom stays, so the caption loses that much
    // height.
    b.setCaptionTop(9);
    EXPECT_EQ(b.captionRect(), whole.adjusted(0, 9, 0, 0));
    lvButtons_H copy;
    copy.copyDesign(b);
    EXPECT_EQ(copy.CaptionTop(), 9);
    EXPECT_TRUE(copy.FitWords());
}

TEST(lvButtons_H, TwoStateValueAndCheckMode) {
    lvButtons_H b;
    b.resize(50, 20);
    EXPECT_FALSE(b.Value());
    b.setValue(true);
    EXPECT_TRUE(b.Value());
    // In mode 1 each click flips the value as well as raising Click: true goes to false and back
    // to true over two clicks.
    b.setMode(1);
    int clicks = 0;
    b.Click = [&] { ++clicks; };
    b.simulateClick();
    EXPECT_FALSE(b.Value());
    b.simulateClick();
    EXPECT_TRUE(b.Value());
    EXPECT_EQ(clicks, 2);
}

TEST(lvButtons_H, DropHandsOverTheDataObject) {
    lvButtons_H b;
    b.setOLEDropMode(1);
    QStringList got;
    bool hadFiles = false;
    b.OLEDragDrop = [&](const DataObject& d, int&, int, int, float, float) {
        hadFiles = d.GetFormat(vbCFFiles);
        got = d.Files();
    };
    // The blanks, the ampersand and the dollar sign in the path must come through unchanged.
    b.simulateDrop(DataObject::fromFiles({QStringLiteral("/tmp/Rock & Roll $1.mp3")}));
    EXPECT_TRUE(hadFiles);
    EXPECT_EQ(got, QStringList{QStringLiteral("/tmp/Rock & Roll $1.mp3")});
    // hadFiles is true from the first drop, so it can only turn false if the handler runs again
    // and sees the text data.
    b.simulateDrop(DataObject::fromText(QStringLiteral("text")));
    EXPECT_FALSE(hadFiles);
}

// A file manager deletes the source when told the drop was a move; the button must answer copy (or link)
// whatever the source proposes, and refuse a source that only offers to move.
TEST(lvButtons_H, DropAnswersCopyOrLinkNeverMove) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("take.wav"));
    {
        // The inner block closes the file before any drag begins, so it exists on disk for the
        // check at the end of each case.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    struct Case {
        Qt::DropActions offered;
        Qt::DropAction proposed;
        Qt::DropAction answered;
        bool raised;
    };
    // Copy is preferred to link when both are offered, and link serves when copy is missing. With
    // only move on offer the button refuses and the handler does not run.
    const Case cases[] = {
        {Qt::MoveAction | Qt::CopyAction, Qt::MoveAction, Qt::CopyAction, true},
        {Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction, Qt::CopyAction, true},
        {Qt::MoveAction | Qt::LinkAction, Qt::MoveAction, Qt::LinkAction, true},
        {Qt::MoveAction, Qt::MoveAction, Qt::IgnoreAction, false},
    };
    for (const Case& c : cases) {
        lvButtons_H b;
        b.setOLEDropMode(1);
        int raised = 0;
        b.OLEDragDrop = [&](const DataObject&, int&, int, int, float, float) { ++raised; };
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(2, 2), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
        // The wish of the source is set by hand, so each case starts from a proposed move.
        enter.setDropAction(c.proposed);
        QApplication::sendEvent(&b, &enter);
        EXPECT_EQ(enter.isAccepted(), c.raised);
        // sendEvent delivers the drop even after a refused enter, so the drop handling has to
        // refuse a move-only source by itself.
        QDropEvent drop(QPointF(2, 2), c.offered, &mime, Qt::NoButton, Qt::NoModifier);
        drop.setDropAction(c.proposed);
        QApplication::sendEvent(&b, &drop);
        // A drop that was not accepted can still carry the proposed move as its action, so it is
        // counted as ignored.
        const Qt::DropAction answered = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        EXPECT_EQ(answered, c.answered) << int(c.offered);
        EXPECT_NE(answered, Qt::MoveAction);
        EXPECT_EQ(raised, c.raised ? 1 : 0);
        // The source's side: it removes its file only on a move.
        if (answered == Qt::MoveAction)
            QFile::remove(file);
        EXPECT_TRUE(QFile::exists(file));
    }
}

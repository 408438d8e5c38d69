// The message box: scripted answers, owner-centred placement kept on the screen, real boxes with their own
// state.
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace sr::ui;

// Checks the message box at three levels: plain functions for placement and button sets, a
// scripted mode that answers from a queue, and real QMessageBox windows. A real MsgBox call does
// not return until its box is answered, so whatever presses the button must be queued on a timer
// before the call. The script and the application title outlive a single call, so the scripted
// test puts both back before it ends.
TEST(MsgBoxPlacement, CentredOverTheOwnerAndKeptInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    // Half the spare size is added to the owner's corner: 100 + (800 - 300) / 2 = 350 and 100 +
    // (600 - 150) / 2 = 325.
    EXPECT_EQ(centredBoxPosition(QRect(100, 100, 800, 600), QSize(300, 150), screen), QPoint(350, 325));
    // Halves to the even pixel: 100 + 301/2 = 250.5 -> 250; 100 + 151/2 = 175.5 -> 176.
    EXPECT_EQ(centredBoxPosition(QRect(100, 100, 601, 451), QSize(300, 100), screen), QPoint(250, 276));
    // An owner near the right and bottom edges: the box is pulled back onto the screen.
    EXPECT_EQ(centredBoxPosition(QRect(1800, 1000, 200, 200), QSize(300, 150), screen), QPoint(1620, 930));
    // Centring alone would give -450 and -275; both are raised to the screen's origin.
    EXPECT_EQ(centredBoxPosition(QRect(-400, -300, 200, 200), QSize(300, 150), screen), QPoint(0, 0));
    // No owner: centred on the screen.
    EXPECT_EQ(centredBoxPosition(QRect(), QSize(300, 150), screen), QPoint(810, 465));
}

TEST(MsgBoxButtons, SetsDefaultsAndEscape) {
    EXPECT_EQ(msgBoxButtons(vbYesNo + vbExclamation + vbDefaultButton2), (std::vector<int>{vbYes, vbNo}));
    // The button set, the icon and the default button are parts of one sum. The default is counted
    // within the set, so the second of Yes and No is No.
    EXPECT_EQ(msgBoxDefaultResult(vbYesNo + vbExclamation + vbDefaultButton2), vbNo);
    EXPECT_EQ(msgBoxDefaultResult(vbYesNoCancel + vbDefaultButton3), vbCancel);
    // A third button asked of a box that has only one falls back to that one.
    EXPECT_EQ(msgBoxDefaultResult(vbOKOnly + vbDefaultButton3), vbOK);
    EXPECT_EQ(msgBoxEscapeResult(vbYesNoCancel), vbCancel);
    EXPECT_EQ(msgBoxEscapeResult(vbOKOnly), vbOK);
    // A Yes/No box has no Cancel, so Escape has no answer to give and the result is 0.
    EXPECT_EQ(msgBoxEscapeResult(vbYesNo), 0);
}

TEST(MsgBoxScript, RecordsCallsAndReturnsQueuedAnswersThenDefaults) {
    MsgBoxScript::enable();
    setAppTitle(QStringLiteral("Stingrack Ünïcode"));
    QWidget owner;
    // The default of this first box would be Yes, so getting No shows that the queued answer was
    // used.
    MsgBoxScript::push(vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Delete « Jingles & Beds »?"), vbYesNo + vbQuestion, QString(), &owner),
              vbNo);
    // The queue is empty by now, so the box's default button answers.
    EXPECT_EQ(MsgBox(QStringLiteral("Quit?"), vbYesNo + vbDefaultButton2, QStringLiteral("Confirm")), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Saved")), vbOK);
    // An assert and not an expect, because the lines below index into the list.
    ASSERT_EQ(MsgBoxScript::calls().size(), 3u);
    // The first call passed an empty title, which is replaced by the application title.
    EXPECT_EQ(MsgBoxScript::calls()[0].title, QStringLiteral("Stingrack Ünïcode"));
    EXPECT_EQ(MsgBoxScript::calls()[0].owner, &owner);
    EXPECT_EQ(MsgBoxScript::calls()[1].title, QStringLiteral("Confirm"));
    EXPECT_EQ(MsgBoxScript::calls()[2].buttons, vbOKOnly);
    MsgBoxScript::setResponder([](const MsgBoxCall& c) { return c.prompt == "retry?" ? vbRetry : vbCancel; });
    EXPECT_EQ(MsgBox(QStringLiteral("retry?"), vbRetryCancel), vbRetry);
    MsgBoxScript::disable();
    setAppTitle(QString());
    EXPECT_FALSE(MsgBoxScript::enabled());
    EXPECT_TRUE(MsgBoxScript::calls().empty());
}

namespace {
// MsgBox does not hand out its box, so an open one is found by its text. The text must be unique
// among the visible boxes; the result is null when none matches.
QMessageBox* openBoxWithText(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* b = qobject_cast<QMessageBox*>(w);
        if (b && b->isVisible() && b->text() == text)
            return b;
    }
    return nullptr;
}
void press(QMessageBox* b, QMessageBox::StandardButton which) {
    // The box must offer this button, since button() returns null for one it lacks.
    b->button(which)->click();
}
} // namespace

TEST(MsgBoxReal, ANestedBoxKeepsItsOwnStateAndBothReturnTheirOwnAnswers) {
    QWidget owner1, owner2;
    owner1.setGeometry(100, 100, 800, 600);
    owner2.setGeometry(40, 60, 400, 300);
    owner1.show();
    owner2.show();
    int inner = -1;
    QPoint outerPos, innerPos, outerPosAfter, outerCentre;
    // Queued before the outer MsgBox call below, so it fires inside the event loop of the outer
    // box, once that box is open.
    QTimer::singleShot(0, [&] {
        QMessageBox* outer = openBoxWithText("outer");
        ASSERT_NE(outer, nullptr);
        outerPos = outer->pos();
        outerCentre = outer->frameGeometry().center();
        // This must be queued before the inner call, which blocks until its No is pressed.
        QTimer::singleShot(0, [&] {
            QMessageBox* in = openBoxWithText("inner");
            ASSERT_NE(in, nullptr);
            innerPos = in->pos();
            press(in, QMessageBox::No);
        });
        // A second box opened while the first waits (as a timer handler would).
        inner = MsgBox("inner", vbYesNo, "t2", &owner2);
        // Read after the inner box has closed and while the outer one is still open.
        outerPosAfter = outer->pos();
        press(outer, QMessageBox::Yes);
    });
    const int outerResult = MsgBox("outer", vbYesNo, "t1", &owner1);
    EXPECT_EQ(outerResult, vbYes);
    EXPECT_EQ(inner, vbNo);
    EXPECT_EQ(outerPos, outerPosAfter); // the inner box did not move the outer one
    EXPECT_NE(outerPos, innerPos);
    EXPECT_NEAR(outerCentre.x(), 500, 1); // centred over its owner (100,100 800x600)
    EXPECT_NEAR(outerCentre.y(), 400, 1);
}

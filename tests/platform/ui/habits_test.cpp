// The toolkit habits the windows rely on: values set from code raise the same events as the user's actions.
#include "platform/error/vb_error.h"
#include "platform/ui/check_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace sr::ui;

// Pins down when controls raise their events and what a handler can already read at that moment.
// The event tests attach handlers that count or store values, change the control from code or by
// simulated input, and compare the result after each step. Counters run on through a test, so an
// expected number includes the earlier steps unless it is reset. Controls made with new belong to
// their parent widget, which deletes them. The remaining tests cover sorting, window freezing,
// thumb pictures and the overloads that sit beside Qt's own.
TEST(CheckBoxHabit, ValueFromCodeRaisesClickOnceAndOnlyOnAChange) {
    QWidget w;
    auto* ck = new CheckBox(&w);
    int clicks = 0;
    int valueSeen = -1;
    ck->Click = [&] {
        ++clicks;
        valueSeen = ck->Value();
    };
    ck->setValue(vbChecked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(valueSeen, 1); // the handler sees the new value
    ck->setValue(vbChecked);
    EXPECT_EQ(clicks, 1);
    ck->setValue(vbUnchecked);
    EXPECT_EQ(clicks, 2);
    ck->setValue(vbGrayed);
    EXPECT_EQ(ck->Value(), 2);
    EXPECT_EQ(clicks, 3);
    // The three states are 0, 1 and 2, so 3 is refused.
    EXPECT_THROW(ck->setValue(3), sr::VbError);
    // A user's click: once as well.
    w.show();
    // This raises Click itself, so the counter is cleared after it, not before.
    ck->setValue(vbUnchecked);
    clicks = 0;
    ck->resize(80, 20);
    QTest::mouseClick(ck, Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ck->Value(), 1);
}

TEST(OptionButtonHabit, ChoosingOneClearsTheGroupAndRaisesItsClick) {
    QWidget box;
    auto* a = new OptionButton(&box);
    auto* b = new OptionButton(&box);
    int aClicks = 0, bClicks = 0;
    a->Click = [&] { ++aClicks; };
    b->Click = [&] { ++bClicks; };
    a->setValue(true);
    // Choosing b clears a silently: a's count stays at 1, from its own selection.
    b->setValue(true);
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);
    // Clearing the chosen button from code is allowed, leaves the group with no choice and raises
    // no Click.
    b->setValue(false);
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(bClicks, 1);
}

TEST(ListHabit, ListIndexFromCodeRaisesClickOnceWithTheNewSelection) {
    ListBox l;
    // seen starts at -2 because -1 is a real answer, meaning no selection.
    int clicks = 0, seen = -2;
    l.Click = [&] {
        ++clicks;
        seen = l.ListIndex();
    };
    l.setSorted(true);
    for (const char* s : {"Zèbre", "apple", "Éclair", "banana"})
        l.AddItem(QString::fromUtf8(s));
    EXPECT_EQ(clicks, 0); // adding selects nothing
    EXPECT_EQ(l.List(0), "apple");
    // Accents are folded for sorting, so Éclair falls between banana and Zèbre instead of after
    // all the unaccented names.
    EXPECT_EQ(l.List(2), QString::fromUtf8("Éclair"));
    EXPECT_EQ(l.List(3), QString::fromUtf8("Zèbre"));
    // Reading past the end gives an empty string, whereas selecting past the end, further down,
    // throws.
    EXPECT_EQ(l.List(9), QString());
    l.setListIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, 2);
    l.setListIndex(2);
    EXPECT_EQ(clicks, 1);
    // Going from 2 to -1 is a change like any other, so removing the selection raises Click too.
    l.setListIndex(-1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_THROW(l.setListIndex(4), sr::VbError);
    l.RemoveItem(0);
    EXPECT_EQ(l.ListCount(), 3);
}

// Many names added at once land where adding them one at a time puts them: accents and case folded
// first, exact text next, equal names in the order given, after what the list held.
TEST(ListHabit, ManyItemsAddedAtOnceSortAsOneAtATime) {
    // The two lists share names that differ by case, by accent or not at all, so each level of the
    // ordering rule has something to decide.
    const QStringList first{QString::fromUtf8("Zèbre"), "apple", "Apple"};
    const QStringList more{QString::fromUtf8("Éclair"), "eclair", "banana", "apple", "",
                           QString::fromUtf8("zèbre"),  "b",      "Banana"};
    ListBox oneByOne, atOnce;
    oneByOne.setSorted(true);
    atOnce.setSorted(true);
    for (const QString& s : first + more)
        oneByOne.AddItem(s);
    for (const QString& s : first)
        atOnce.AddItem(s);
    // The batch is merged into three entries that are already sorted, which is where a separate
    // sort of the new names alone would go wrong.
    atOnce.AddItems(more);
    // The loop uses one index for both lists, so the counts must match before it runs.
    ASSERT_EQ(atOnce.ListCount(), oneByOne.ListCount());
    for (int i = 0; i < oneByOne.ListCount(); ++i)
        EXPECT_EQ(atOnce.List(i), oneByOne.List(i)) << i;
    EXPECT_EQ(atOnce.List(0), "");
    EXPECT_EQ(atOnce.ListIndex(), -1) << "adding selects nothing";
}

TEST(ListHabit, ComboListIndexAndTextAndLockedWheel) {
    QWidget panel;
    auto* c = new ComboBox(&panel);
    // In this style the text has to be one of the entries, which is why an unknown text throws
    // further down.
    c->setStyle(2);
    int clicks = 0;
    c->Click = [&] { ++clicks; };
    c->AddItem("top");
    c->AddItem("bottom");
    EXPECT_EQ(c->ListIndex(), -1);
    c->setListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(c->Text(), "bottom");
    // Setting the text selects the matching entry, ignoring case, and raises Click as setListIndex
    // does.
    c->setText("TOP");
    EXPECT_EQ(c->ListIndex(), 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_THROW(c->setText("middle"), sr::VbError);

    // A locked box leaves the wheel to its container (an ignored wheel event climbs to the parent) and keeps
    // its selection; unlocked, it takes the wheel itself.
    c->setLocked(true);
    panel.show();
    QWheelEvent we(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(c, &we);
    EXPECT_FALSE(we.isAccepted());
    EXPECT_EQ(c->ListIndex(), 0);
    c->setLocked(false);
    // A new event, because the first one already carries its ignored state.
    QWheelEvent we2(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(c, &we2);
    // One notch down moves the selection from entry 0 to entry 1.
    EXPECT_EQ(c->ListIndex(), 1);
}

TEST(TextBoxHabit, ChangeOnEveryNewTextFromCodeOrUser) {
    TextBox t;
    int changes = 0;
    t.Change = [&] { ++changes; };
    t.setText("12");
    t.setText("12");
    EXPECT_EQ(changes, 1);
    t.setMaxLength(3);
    // Cut to three characters before it is stored, and still a single Change.
    t.setText("4a2x");
    EXPECT_EQ(t.Text(), "4a2");
    EXPECT_EQ(changes, 2);
    t.setMultiLine(true);
    EXPECT_EQ(changes, 2); // switching the kind of box keeps the text
    // Zero lifts the limit. With 3 still in force the two lines below would be cut.
    t.setMaxLength(0);
    t.setText("line 1\r\nline 2");
    // Line breaks come back as the carriage return and line feed pair they were set with, although
    // Qt's text editors keep a single separator inside.
    EXPECT_EQ(t.Text(), "line 1\r\nline 2");
    EXPECT_EQ(changes, 3);
}

TEST(SliderHabit, ScrollOnlyForTheUserAndChangeForEveryValue) {
    Slider s;
    s.setMax(100);
    std::vector<int> scrolls;
    int changes = 0;
    s.Scroll = [&](int v) { scrolls.push_back(v); };
    s.Change = [&] { ++changes; };
    s.setValue(40);
    EXPECT_TRUE(scrolls.empty());
    EXPECT_EQ(changes, 1);
    // A move by the user raises both events, Scroll with the new value and Change.
    s.simulateUserMove(55);
    EXPECT_EQ(scrolls, std::vector<int>{55});
    EXPECT_EQ(changes, 2);
    EXPECT_THROW(s.setValue(101), sr::VbError);
    // Narrowing the range pulls 55 down to 30, while setting a value outside the range, as above,
    // throws.
    s.setMax(30); // the value follows the new range without a Scroll
    EXPECT_EQ(s.Value(), 30);
    EXPECT_EQ(scrolls.size(), 1u);
    s.setOrientation(1);
    // Qt draws a vertical slider with its minimum at the bottom, so the appearance has to be
    // inverted.
    EXPECT_TRUE(s.invertedAppearance()); // Min at the top
}

TEST(UpDownHabit, StepsReadAndWriteTheBuddyText) {
    // The arguments are the text, the direction, the increment, the lowest and highest value, and
    // whether to wrap. Here 100 + 100 = 200.
    EXPECT_EQ(upDownNext("100", +1, 100, 0, 5000, false), 200);
    // 4950 + 100 passes the upper end, and without wrapping it stops at 5000.
    EXPECT_EQ(upDownNext("4950", +1, 100, 0, 5000, false), 5000);
    EXPECT_EQ(upDownNext("", -1, 1, 1, 98, false), 1);
    // Text that is no number does not fail. The result fits a start from 0: 0 + 1 = 1.
    EXPECT_EQ(upDownNext("abc", +1, 1, 1, 98, false), 1);
    // Leading space and trailing letters are ignored, so 42 is read and 43 returned.
    EXPECT_EQ(upDownNext(" 42x", +1, 1, 1, 98, false), 43);
    // With wrapping on, a step past 98 continues at the lowest value.
    EXPECT_EQ(upDownNext("98", +1, 1, 1, 98, true), 1);
    EXPECT_EQ(upDownNext("0", -1, 1, -1, 60, false), -1);

    TextBox box;
    UpDown ud;
    ud.setBuddyControl(&box);
    ud.setMin(0);
    ud.setMax(5000);
    ud.setIncrement(100);
    // Set before the handlers are attached, so it leaves no entry in order. The control was never
    // given 250 itself: step() reads it from the box.
    box.setText("250");
    std::vector<std::string> order;
    box.Change = [&] { order.push_back("box " + box.Text().toStdString()); };
    ud.Change = [&] { order.push_back("updown " + std::to_string(ud.Value())); };
    ud.step(+1);
    EXPECT_EQ(box.Text(), "350");
    ud.step(-1);
    // The box is written first, so a handler of the UpDown already finds the new text in it.
    EXPECT_EQ(order, (std::vector<std::string>{"box 350", "updown 350", "box 250", "updown 250"}));
}

#include "platform/ui/window_ops.h"

TEST(WindowOps, OneWindowAtATimeIsFrozenAndReleasingThaws) {
    QWidget a, b;
    EXPECT_TRUE(LockWindowUpdate(&a));
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_TRUE(LockWindowUpdate(&a)); // the same window again
    // A second window is refused while the first is held, and it goes on painting.
    EXPECT_FALSE(LockWindowUpdate(&b));
    EXPECT_TRUE(b.updatesEnabled());
    // A null window releases whichever one is held.
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_EQ(lockedWindow(), nullptr);
    EXPECT_TRUE(LockWindowUpdate(nullptr)); // releasing with nothing locked
}

TEST(WindowOps, TopMostKeepsAShownWindowShown) {
    QWidget w;
    w.show();
    setTopMost(&w, true);
    EXPECT_TRUE(isTopMost(&w));
    // Changing window flags in Qt hides a widget, so a window that was on screen has to be visible
    // again afterwards.
    EXPECT_TRUE(w.isVisible());
    setTopMost(&w, false);
    EXPECT_FALSE(isTopMost(&w));
}

TEST(ListHabit, ItemHeightIsAPositiveRowHeight) {
    ListBox l;
    // The height must be usable before there is a row to measure.
    EXPECT_GT(l.itemHeightPixels(), 0);
    l.AddItem("Palette 1");
    EXPECT_GT(l.itemHeightPixels(), 5);
}

TEST(SliderHabit, ThumbPicturesAndAUserDragOfThePicture) {
    EXPECT_EQ(thumbPicture(101).size(), QSize(21, 49));
    EXPECT_EQ(thumbPicture(110).size(), QSize(49, 21));
    EXPECT_EQ(thumbPicture(115).size(), QSize(10, 24));
    EXPECT_EQ(thumbPicture(116).size(), QSize(24, 10));
    // 100 and 117 lie just outside the numbers checked above, and a number without a picture gives
    // a null pixmap.
    EXPECT_TRUE(thumbPicture(100).isNull());
    EXPECT_TRUE(thumbPicture(117).isNull());
    EXPECT_GT(thumbPicture(109).toImage().pixelColor(10, 5).red(), 150); // a red thumb

    QWidget w;
    auto* s = new Slider(&w);
    s->setGeometry(0, 0, 249, 30);
    s->setMax(100);
    s->setThumbPicture(thumbPicture(110)); // large horizontal, 49 wide: 200 pixels of travel
    w.show();
    std::vector<int> scrolls;
    s->Scroll = [&](int v) { scrolls.push_back(v); };
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 15)); // on the thumb at 0
    // The drag covers 100 of the 200 pixels of travel, which is half the range of 100 and so the
    // value 50.
    QTest::mouseMove(s, QPoint(110, 15));
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(110, 15));
    EXPECT_EQ(s->Value(), 50);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back(), 50);
    const QImage img = s->grab().toImage();
    // At value 50 the thumb's left edge is at 100, and 24 more pixels reach the middle of its 49.
    EXPECT_GT(img.pixelColor(100 + 24, 15).red(), 150); // the picture is drawn where the value puts it
}

#include "platform/ui/label.h"

TEST(Overloads, QtEnumsKeepTheirMeaningBesideTheToolkitNumbers) {
    Slider s;
    // Qt::Vertical is the number 2 in Qt but 1 in the toolkit, so the enum needs its own overload
    // to be translated.
    s.setOrientation(Qt::Vertical);
    EXPECT_EQ(s.Orientation(), 1);
    s.setOrientation(0);
    EXPECT_EQ(s.Orientation(), 0);
    Label l;
    // As a toolkit number 2 means centred, yet Qt::AlignRight also has the value 2. The argument's
    // type alone tells the two calls apart.
    l.setAlignment(2);
    EXPECT_TRUE(l.alignment() & Qt::AlignHCenter);
    l.setAlignment(Qt::AlignRight);
    EXPECT_TRUE(l.alignment() & Qt::AlignRight);
}

TEST(TextBoxHabit, PasswordBoxHidesWhatIsTypedButKeepsTheText) {
    TextBox pwd;
    pwd.setPasswordChar("*");
    pwd.setText("s3cr€t");
    EXPECT_EQ(pwd.Text(), "s3cr€t");
    // The cast holds because a single-line box edits through a QLineEdit. The pointer is used
    // again below, so changing the password character must not replace the editor.
    auto* line = qobject_cast<QLineEdit*>(pwd.editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    pwd.setPasswordChar("");
    EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
    pwd.setMousePointer(99);
    EXPECT_EQ(pwd.cursor().shape(), Qt::PointingHandCursor);
}

// Characters without a key code of their own (":" of an address) are typed like any other, while a
// handler that clears a key's code still drops that key.
TEST(TypingHabit, KeysWithoutACodeAreTypedIntoTextAndComboBoxes) {
    TextBox box;
    auto* combo = new ComboBox(&box); // owned by the box
    combo->setEditable(true);
    QWidget* targets[] = {box.editor(), combo};
    // Clearing the code drops the key, so the X typed between 8 and 0 is missing from the result.
    // The colon and slashes must not be mistaken for keys dropped this way.
    box.KeyDown = [](int& code, int) {
        if (code == 'X')
            code = 0;
    };
    combo->KeyDown = [](int& code, int) {
        if (code == 'X')
            code = 0;
    };
    for (QWidget* t : targets)
        QTest::keyClicks(t, "http://a:8X0/?");
    EXPECT_EQ(box.Text(), "http://a:80/?");
    EXPECT_EQ(combo->Text(), "http://a:80/?");
}

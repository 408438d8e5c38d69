// The drawn controls as screen readers see them: role, name, checked state and a press action that runs
// the control's own click; Enter and Esc in a window click its OK and Cancel buttons.
#include "platform/ui/accessibility.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace sr::ui;

namespace {

// Qt creates the interface on first request and keeps it in its own cache, so callers must not
// delete it.
QAccessibleInterface* iface(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

// A control without an action interface gives an empty list, so callers can test the names without
// a null check.
QStringList actions(QWidget* w) {
    QAccessibleActionInterface* a = iface(w)->actionInterface();
    return a ? a->actionNames() : QStringList();
}

// Runs the first action, as a screen reader's "activate" does, and lets the queued click happen.
void pressThroughBus(QWidget* w) {
    QAccessibleActionInterface* a = iface(w)->actionInterface();
    // A failed ASSERT returns from this helper only; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(a && !a->actionNames().isEmpty());
    a->doAction(a->actionNames().front());
    // Without this the click would still be waiting in the event queue when the caller looks at
    // its result.
    QCoreApplication::processEvents();
}

} // namespace

TEST(DrawnControlAccessibility, ButtonsTellTheirKindNameAndStateAndPressAsAClick) {
    QWidget w;
    struct Case {
        int mode;
        ButtonKind kind;
        QAccessible::Role role;
        bool checkable;
    } cases[] = {{0, ButtonKind::Automatic, QAccessible::Button, false},
                 {1, ButtonKind::Automatic, QAccessible::Button, true},
                 {0, ButtonKind::Tab, QAccessible::PageTab, true},
                 {0, ButtonKind::CheckBox, QAccessible::CheckBox, true},
                 {0, ButtonKind::Option, QAccessible::RadioButton, true}};
    for (const Case& c : cases) {
        auto* b = new lvButtons_H(&w);
        setControlName(b, "ckThing", 2);
        // The doubled ampersand is an escaped single one and the line break is read as a space,
        // which gives "Auto & repeat".
        b->setCaption("Auto &&\r\nrepeat");
        b->setMode(c.mode);
        setButtonKind(b, c.kind);
        b->setValue(true);
        SCOPED_TRACE(int(c.kind) * 10 + c.mode);
        EXPECT_EQ(iface(b)->role(), c.role);
        EXPECT_EQ(iface(b)->text(QAccessible::Name), "Auto & repeat"); // one line, as read aloud
        // The program name and index go into the description, where they do not disturb the name
        // that is read aloud.
        EXPECT_EQ(iface(b)->text(QAccessible::Description), "ckThing(2)");
        EXPECT_EQ(iface(b)->state().checkable, c.checkable);
        // Each button has its value set to true, but the first case is a plain push button: it
        // must not claim to be checked, so the expected state equals checkable.
        EXPECT_EQ(iface(b)->state().checked, c.checkable);
        ASSERT_FALSE(actions(b).isEmpty());
        EXPECT_EQ(actions(b).front(), QAccessibleActionInterface::pressAction());

        std::vector<QString> seen;
        b->MouseDown = [&](int button, int, float, float) {
            seen.push_back("down" + QString::number(button));
        };
        b->Click = [&] { seen.push_back("click"); };
        pressThroughBus(b);
        // A press from a screen reader goes through the same steps as the mouse: MouseDown with
        // button 1, then Click. Handlers attached to either one therefore run.
        EXPECT_EQ(seen, (std::vector<QString>{"down1", "click"}));
        // A check-mode button flips as a mouse click flips it.
        EXPECT_EQ(b->Value(), c.mode != 1);
        // A disabled button must stop offering the press action.
        b->setEnabled(false);
        EXPECT_FALSE(actions(b).contains(QAccessibleActionInterface::pressAction()));
    }
}

TEST(DrawnControlAccessibility, ASymbolCaptionIsNamedByItsTooltipAndAWindowGivenNameWins) {
    QWidget w;
    auto* glyph = new lvButtons_H(&w);
    // A lone letter like this is a symbol and says nothing when read aloud, so the tooltip is used
    // instead.
    glyph->setCaption("g");
    glyph->setToolTip("Play list");
    EXPECT_EQ(iface(glyph)->text(QAccessible::Name), "Play list");
    auto* named = new lvButtons_H(&w);
    named->setCaption("OK");
    named->setAccessibleName("Confirm");
    EXPECT_EQ(iface(named)->text(QAccessible::Name), "Confirm");
}

TEST(DrawnControlAccessibility, LabelsAndPictureBoxesAreButtonsOnlyWhenTheWindowHandlesTheirClicks) {
    QWidget w;
    auto* label = new Label(&w);
    label->setCaption("&Browse");
    auto* box = new PictureBox(&w);
    box->setToolTip("Delete");
    auto* panel = new PictureBox(&w);
    // A child inside the picture box is what turns its role from a graphic into a pane.
    new Label(panel);
    EXPECT_EQ(iface(label)->role(), QAccessible::StaticText);
    EXPECT_EQ(iface(label)->text(QAccessible::Name), "Browse");
    EXPECT_EQ(iface(box)->role(), QAccessible::Graphic);
    EXPECT_EQ(iface(panel)->role(), QAccessible::Pane);
    EXPECT_TRUE(actions(label).filter(QAccessibleActionInterface::pressAction()).isEmpty());

    int clicks = 0;
    label->Click = [&] { ++clicks; };
    box->Click = [&] { ++clicks; };
    // The role is worked out anew when asked for: the same controls were queried above as text and
    // graphic, and assigning Click is enough to make them buttons.
    EXPECT_EQ(iface(label)->role(), QAccessible::Button);
    EXPECT_EQ(iface(box)->role(), QAccessible::Button);
    EXPECT_EQ(iface(box)->text(QAccessible::Name), "Delete");
    // An icon with nothing on it and no tooltip is still named, by its program name.
    auto* icon = new PictureBox(&w);
    setControlName(icon, "imgDelete", 1);
    icon->Click = [&] { ++clicks; };
    EXPECT_EQ(iface(icon)->text(QAccessible::Name), "imgDelete(1)");
    pressThroughBus(label);
    pressThroughBus(box);
    // The icon's handler counts into the same variable, but the icon was not pressed, so the total
    // is two.
    EXPECT_EQ(clicks, 2);
}

TEST(DrawnControlAccessibility, ABoxNamedByItsLabelIsOneEntryThatFollowsTheLabelAndTakesEdits) {
    QWidget w;
    auto* label = new Label(&w);
    label->setCaption("Minute:");
    auto* box = new TextBox(&w);
    box->setText("59");
    auto* upDown = new UpDown(&w);
    upDown->setBuddyControl(box);
    // The up-down is not named here; it takes the name of the box it is buddy to, which is checked
    // below.
    nameBy(box, label);
    int changes = 0;
    box->Change = [&] { ++changes; };

    QAccessibleInterface* entry = iface(box);
    EXPECT_EQ(entry->role(), QAccessible::EditableText);
    // The colon that ends the caption is cut off, and so is the space before it in "Seconde :"
    // further down.
    EXPECT_EQ(entry->text(QAccessible::Name), "Minute");
    EXPECT_EQ(entry->text(QAccessible::Value), "59");
    EXPECT_EQ(entry->childCount(), 0); // the editor inside is not a second, nameless entry
    EXPECT_EQ(iface(upDown)->text(QAccessible::Name), "Minute");
    // The entry fetched earlier is used again after this change, so the name must be taken from
    // the label when asked for, not copied once.
    label->setCaption("Seconde :"); // another language's text
    EXPECT_EQ(entry->text(QAccessible::Name), "Seconde");

    ASSERT_NE(entry->textInterface(), nullptr);
    EXPECT_EQ(entry->textInterface()->text(0, entry->textInterface()->characterCount()), "59");
    ASSERT_NE(entry->editableTextInterface(), nullptr);
    // The edit goes through the accessibility interface, yet has to reach the box's text and raise
    // Change like typing does.
    entry->editableTextInterface()->replaceText(0, entry->textInterface()->characterCount(), "15");
    EXPECT_EQ(box->Text(), "15");
    // At least one, because a replacement may be reported as a removal and an insertion.
    EXPECT_GE(changes, 1);
}

TEST(DrawnControlAccessibility, DigitsReadTogetherAndWhatLiesOutsideTheWindowIsLeftOff) {
    QWidget w;
    w.resize(400, 100);
    auto* display = new PictureBox(&w);
    display->setGeometry(0, 0, 400, 100);
    std::vector<QWidget*> parts;
    for (const char* digit : {"1", "0", "5", ".", "3"}) {
        auto* l = new Label(display);
        l->setCaption(digit);
        // The count before the push gives the offset, so the labels stand at 0, 20, 40, 60 and 80.
        l->setGeometry(int(parts.size()) * 20, 0, 20, 40);
        parts.push_back(l);
    }
    parts[0]->setVisible(false); // a digit the display does not use now
    readTogether(parts, "Remaining time");
    auto* below = new Label(display);
    below->setCaption("Thu 24 December");
    below->setGeometry(0, 120, 200, 20); // laid out below the window's bottom edge
    auto* inside = new Label(display);
    inside->setCaption("Morning");
    // It ends at 80, within the display's height of 100, whereas the label above starts at 120 and
    // is wholly outside.
    inside->setGeometry(0, 60, 200, 20);

    QAccessibleInterface* box = iface(display);
    QStringList published;
    for (int i = 0; i < box->childCount(); ++i)
        published << box->child(i)->text(QAccessible::Name);
    // The five digit labels become one entry. Its text is the given name followed by the captions
    // of the visible parts: without the hidden "1" that is "05.3".
    EXPECT_EQ(published, (QStringList{"Remaining time 05.3", "Morning"}));
    EXPECT_TRUE(iface(below)->state().invisible);
    // The index must agree with the list of published children: the joined digits are 0, and the
    // label outside the window takes no place.
    EXPECT_EQ(box->indexOfChild(iface(inside)), 1);
}

TEST(DrawnControlAccessibility, ASpokenNameStaysThroughCaptionChanges) {
    QWidget w;
    auto* b = new lvButtons_H(&w);
    b->setCaption("Auto mix");
    setSpokenName(b, "Time announce: Auto mix");
    // The caption goes away and comes back, and neither change may replace the name that was set.
    b->setCaption("No overlap");
    b->setCaption("Auto mix");
    EXPECT_EQ(iface(b)->text(QAccessible::Name), "Time announce: Auto mix");
}

// Two labels name one control ("Hot Jingles" and "rows"); the name follows either label's caption, and a
// combo box, which screen readers name by its labels, gets a label that holds the whole name.
TEST(DrawnControlAccessibility, SeveralLabelsNameOneControlAndFollowTheirCaptions) {
    QWidget w;
    auto* group = new Label(&w);
    group->setCaption("Hot Jingles (F10)");
    auto* part = new Label(&w);
    part->setCaption("rows");
    auto* box = new TextBox(&w);
    auto* combo = new QComboBox(&w);
    combo->addItem("2");
    nameBy(box, {group, part});
    nameBy(combo, {group, part});
    // The captions are joined in the order given, with a colon and a space between them.
    EXPECT_EQ(iface(box)->text(QAccessible::Name), "Hot Jingles (F10): rows");
    part->setCaption("lignes :");
    // The colon at the end of the new caption is dropped before joining, so no second one appears.
    EXPECT_EQ(iface(box)->text(QAccessible::Name), "Hot Jingles (F10): lignes");

    QStringList labels;
    for (const auto& [label, relation] : iface(combo)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    // One label is expected, not two: a screen reader that takes a combo box's name from its label
    // gets the whole name there, already updated to the new caption.
    EXPECT_EQ(labels, QStringList{"Hot Jingles (F10): lignes"});
}

// A code shown beside its caption keeps the code as its name and names the caption as its label; a control
// left off the bus, or one of a panel scrolled out of its view, is not among its container's children.
TEST(DrawnControlAccessibility, ACodeIsLabelledByItsCaptionAndWhatIsNotShownIsLeftOff) {
    QWidget w;
    w.resize(400, 100);
    auto* caption = new Label(&w);
    caption->setCaption("Press");
    auto* code = new Label(&w);
    code->setCaption("903C");
    // Unlike nameBy, this leaves the control's own name alone and only adds the relation.
    labelledBy(code, caption);
    EXPECT_EQ(iface(code)->text(QAccessible::Name), "903C");
    const auto relations = iface(code)->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations.front().first->object(), caption);

    auto* view = new PictureBox(&w); // a view onto a taller panel, scrolled to its top
    view->setGeometry(0, 0, 400, 100);
    auto* panel = new PictureBox(view);
    panel->setGeometry(0, 0, 400, 300);
    auto* seen = new Label(panel);
    seen->setCaption("Language");
    // The view shows 100 pixels of the panel. This label covers 10 to 30 and is in sight; "Font"
    // at 200 to 220 is not.
    seen->setGeometry(0, 10, 100, 20);
    auto* scrolledOut = new Label(panel);
    scrolledOut->setCaption("Font");
    scrolledOut->setGeometry(0, 200, 100, 20);
    auto* covered = new Label(panel);
    covered->setCaption("Delete color");
    covered->setGeometry(0, 40, 100, 20);
    // At 40 to 60 this label lies within the view, so its absence below comes from this call and
    // not from its position.
    leaveOffTheBus(covered);
    auto published = [&] {
        QStringList names;
        for (int i = 0; i < iface(panel)->childCount(); ++i)
            names << iface(panel)->child(i)->text(QAccessible::Name);
        return names;
    };
    EXPECT_EQ(published(), QStringList{"Language"});
    EXPECT_TRUE(iface(scrolledOut)->state().invisible);
    // Font now stands at 50 to 70 in the view, while Language has moved to -140 and drops out.
    // What is published has to be computed from the current position.
    panel->move(0, -150); // scrolled down
    EXPECT_EQ(published(), QStringList{"Font"});
}

TEST(DialogKeys, EnterClicksOkAndEscCancelEvenFromATextBoxAndAHiddenOrDisabledButtonTakesNothing) {
    // An empty clicked means that no button may react. The rows show that Enter goes to btOK
    // alone, while Esc takes btCancel or btClose and falls back on btOK when it is the lone
    // button.
    struct Case {
        std::vector<const char*> buttons;
        const char* key; // "Return" or "Escape"
        const char* clicked;
    } cases[] = {{{"btCancel", "btOK"}, "Return", "btOK"},
                 {{"btCancel", "btOK"}, "Escape", "btCancel"},
                 {{"btClose", "btReset"}, "Escape", "btClose"},
                 {{"btOK"}, "Escape", "btOK"}, // a lone Close button that is named btOK
                 {{"btReset"}, "Return", ""},
                 {{"btClose"}, "Return", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.buttons.front());
        Form f("frmTest");
        f.resize(300, 200);
        QString clicked;
        int x = 0;
        for (const char* name : c.buttons) {
            auto* b = f.add<lvButtons_H>(name);
            b->setGeometry(x += 60, 150, 50, 25);
            // The name is captured by value because the loop variable changes with each pass;
            // clicked is shared by all the buttons of the form.
            b->Click = [&clicked, name] { clicked = name; };
        }
        auto* box = f.add<TextBox>("txtName");
        box->setGeometry(10, 10, 100, 25);
        f.show();
        const Qt::Key key = QString(c.key) == "Return" ? Qt::Key_Return : Qt::Key_Escape;
        // Typed into the box's editor, which leaves both keys to its window.
        QTest::keyClick(box->focusProxy(), key);
        EXPECT_EQ(clicked, c.clicked);
        if (!clicked.isEmpty()) {
            auto* b = f.get<lvButtons_H>(c.clicked);
            // Only btOK is announced as the default button, even where Esc is the key that clicks
            // it.
            EXPECT_EQ(iface(b)->state().defaultButton, clicked == "btOK");
            clicked.clear();
            // With its button disabled the key does nothing. In the second row btOK is still
            // enabled, so this also shows that Esc does not move on to it.
            b->setEnabled(false);
            // Sent to the form itself this time, so both ways in are covered: through the text
            // box's editor and directly.
            QTest::keyClick(&f, key);
            EXPECT_EQ(clicked, "");
        }
    }
}

TEST(DialogKeys, AFocusedButtonTakesSpaceAndEnterItself) {
    Form f("frmTest");
    // This button is here to show that it stays untouched: if Enter went on to the window it would
    // be clicked, and "ok" would appear in the list.
    auto* ok = f.add<lvButtons_H>("btOK");
    auto* other = f.add<lvButtons_H>("btOther");
    other->setMode(1);
    std::vector<QString> seen;
    ok->Click = [&] { seen.push_back("ok"); };
    other->MouseDown = [&](int, int, float, float) { seen.push_back("down"); };
    other->Click = [&] { seen.push_back("other"); };
    f.show();
    other->SetFocus();
    QTest::keyPress(other, Qt::Key_Space);
    EXPECT_EQ(seen, std::vector<QString>{"down"}); // pressed, clicked on the release
    QTest::keyRelease(other, Qt::Key_Space);
    // Enter gives the same pair of events as Space, a MouseDown and a Click.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<QString>{"down", "other", "down", "other"}));
    EXPECT_FALSE(other->Value()); // toggled twice
}

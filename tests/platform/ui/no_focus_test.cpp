// The keyboard-only focus over a window's own controls: buttons, check boxes and option buttons take the
// focus from Tab but not from a click while it is on and get their own focus rule back after "Unload";
// other controls are left alone. Tab then passes over what the window does not show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include "platform/ui/accessibility.h"
#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/no_focus.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"

using namespace sr::ui;

TEST(NoFocus, LoadLeavesButtonsAndBoxesToTheKeyboardAndUnloadGivesTheirRulesBack) {
    QWidget window;
    auto* button = new QPushButton("OK", &window);
    auto* check = new QCheckBox("Kill", &window);
    auto* inner = new QWidget(&window);
    auto* option = new QRadioButton("One", inner); // a control inside a container counts too
    auto* text = new QLineEdit(&window);
    auto* image = new lvButtons_H(&window);
    auto* owned = new QDialog(&window); // a window it owns keeps its own rules
    auto* ownedButton = new QPushButton("Yes", owned);
    check->setFocusPolicy(Qt::ClickFocus); // each gets back its own rule
    const Qt::FocusPolicy buttonRule = button->focusPolicy(), optionRule = option->focusPolicy(),
                          textRule = text->focusPolicy(), imageRule = image->focusPolicy(),
                          ownedRule = ownedButton->focusPolicy();
    window.show();
    button->setFocus();

    RemCtrlFocus(&window, "Load");
    RemCtrlFocus(&window, "Load"); // twice: each control set once, its first rule kept
    for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(check),
                       static_cast<QWidget*>(option), static_cast<QWidget*>(image)}) {
        EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << w->metaObject()->className();
        EXPECT_TRUE(NoFocusInstalled(w));
    }
    EXPECT_FALSE(button->hasFocus()) << "a focus taken by a click goes";
    EXPECT_TRUE(image->FocusMark());
    EXPECT_EQ(text->focusPolicy(), textRule);
    EXPECT_EQ(ownedButton->focusPolicy(), ownedRule);
    check->toggle(); // the box keeps its own behaviour
    EXPECT_TRUE(check->isChecked());

    RemCtrlFocus(&window, "load"); // any mode but "Load" gives the rules back
    EXPECT_EQ(button->focusPolicy(), buttonRule);
    EXPECT_EQ(check->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(option->focusPolicy(), optionRule);
    EXPECT_EQ(image->focusPolicy(), imageRule);
    EXPECT_FALSE(image->FocusMark());
    EXPECT_FALSE(NoFocusInstalled(check));

    NoFocusRestore(button); // never set now: nothing changes
    EXPECT_EQ(button->focusPolicy(), buttonRule);
    RemCtrlFocus(nullptr, "Load");
}

namespace {
class frmKeys : public Form {
public:
    frmKeys() : Form(QStringLiteral("frmKeys")) {
        add<TextBox>(QStringLiteral("txtName"))->Move(120, 120, 3000, 400);
        auto* parked = add<lvButtons_H>(QStringLiteral("btParked")); // the design keeps it off the window
        parked->Move(-20000, 120, 1200, 400);
        auto* tabs = add<SSTab>(QStringLiteral("tabs"));
        tabs->Move(120, 700, 5000, 1500);
        tabs->setTabs(2);
        auto* onHidden = add<lvButtons_H>(QStringLiteral("btOnTab"), -1, tabs);
        onHidden->Move(240, 600, 1200, 400);
        tabs->placeOnTab(onHidden, 1);
        auto* mute = add<lvButtons_H>(QStringLiteral("btKey"));
        mute->Move(120, 2400, 1200, 400);
        leaveOffTheBus(mute); // a key that does nothing
        auto* off = add<lvButtons_H>(QStringLiteral("btOff"));
        off->Move(1500, 2400, 1200, 400);
        off->setEnabled(false);
        add<lvButtons_H>(QStringLiteral("btOK"))->Move(3000, 2400, 1200, 400);
        auto* cell = add<PictureBox>(QStringLiteral("Color"), 0);
        cell->Move(4500, 2400, 600, 400);
        cell->setKeyboardButton(true);
        cell->Click = [this] { ++cellClicks; };
        Move(0, 0, 6000, 3600);
    }
    int cellClicks = 0;

protected:
    void Form_Load() override { reachByKeyboard(); }
};

// The focused control's name; a part of a control (the tab row, a box's editor) answers to the control's.
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}
} // namespace

// Tab and Shift+Tab walk only what shows and can be used; a picture box made a keyboard button takes the
// focus and Space and Return click it, while a click leaves the focus where it was.
TEST(NoFocus, TabWalksWhatTheWindowShowsAndReachesItsButtons) {
    frmKeys f;
    f.Show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.get<TextBox>(QStringLiteral("txtName"))->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return focusName() == "txtName"; }));

    QStringList walked;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusName();
    }
    EXPECT_EQ(walked, (QStringList{"tabs", "btOK", "Color(0)", "txtName"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusName(), "Color(0)");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(f.cellClicks, 2);

    auto* tabs = f.get<SSTab>(QStringLiteral("tabs"));
    tabs->setTab(1);                         // its control shows now and takes its place in the walk
    tabs->findChild<QTabBar*>()->setFocus(); // the row, just before the tab's controls
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "btOnTab");

    QTest::mouseClick(f.get<lvButtons_H>(QStringLiteral("btOK")), Qt::LeftButton);
    EXPECT_EQ(focusName(), "btOnTab") << "a click takes no focus";
}

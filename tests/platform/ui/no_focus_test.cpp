// Focus suppression over a window's own controls: buttons, check boxes and option buttons take no focus
// while it is on and get their own focus rule back after "Unload"; other controls are left alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "platform/ui/lv_button.h"
#include "platform/ui/no_focus.h"

using namespace sr::ui;

TEST(NoFocus, LoadSuppressesButtonsAndBoxesAndUnloadGivesTheirRulesBack) {
    QWidget window;
    auto* button = new QPushButton("OK", &window);
    auto* check = new QCheckBox("Kill", &window);
    auto* inner = new QWidget(&window);
    auto* option = new QRadioButton("One", inner); // a control inside a container counts too
    auto* text = new QLineEdit(&window);
    auto* image = new lvButtons_H(&window);
    check->setFocusPolicy(Qt::TabFocus); // each gets back its own rule
    image->setFocusPolicy(Qt::ClickFocus);
    const Qt::FocusPolicy buttonRule = button->focusPolicy(), optionRule = option->focusPolicy(),
                          textRule = text->focusPolicy();
    window.show();
    button->setFocus();

    RemCtrlFocus(&window, "Load");
    RemCtrlFocus(&window, "Load"); // twice: each control suppressed once, its first rule kept
    for (QWidget* w :
         {static_cast<QWidget*>(button), static_cast<QWidget*>(check), static_cast<QWidget*>(option)}) {
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(NoFocusInstalled(w));
    }
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(text->focusPolicy(), textRule);
    EXPECT_EQ(image->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(NoFocusInstalled(image));
    check->toggle(); // the box keeps its own behaviour
    EXPECT_TRUE(check->isChecked());

    RemCtrlFocus(&window, "load"); // any mode but "Load" takes suppression off
    EXPECT_EQ(button->focusPolicy(), buttonRule);
    EXPECT_EQ(check->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(option->focusPolicy(), optionRule);
    EXPECT_FALSE(NoFocusInstalled(check));

    NoFocusRestore(button); // never suppressed now: nothing changes
    EXPECT_EQ(button->focusPolicy(), buttonRule);
    RemCtrlFocus(nullptr, "Load");
}

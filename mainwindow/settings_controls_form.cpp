/*
 * Turns the fill's abstract writes into calls on the toolkit's widgets. setTick, setItems and the
 * two select methods cast the widget to find its kind; casting a null pointer gives null, so a
 * missing control or one of another kind is left alone. The object owns neither the window nor the
 * controls, and both must outlive it.
 */
#include "mainwindow/settings_controls_form.h"

#include <algorithm>

#include "platform/ui/check_box.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/control_text.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/uc_scrollbar.h"

namespace sr::mainwindow {

// A check box takes the number as it is, a button only whether it is non-zero.
void FormSettingsControls::setTick(QWidget* w, int value) {
    if (auto* c = dynamic_cast<ui::CheckBox*>(w))
        c->setValue(value);
    else if (auto* b = dynamic_cast<ui::lvButtons_H*>(w))
        b->setValue(value != 0);
}

void FormSettingsControls::setEnabled(QWidget* w, bool on) {
    if (w)
        w->setEnabled(on);
}

void FormSettingsControls::setColour(QWidget* w, std::int32_t colour) {
    ui::setControlBackColor(w, colour);
}

// A text box takes the text itself; other kinds go through the caption helper, so one call serves
// fields and labels.
void FormSettingsControls::setText(QWidget* w, const std::string& text) {
    if (auto* t = dynamic_cast<ui::TextBox*>(w))
        t->setText(QString::fromStdString(text));
    else
        ui::setControlCaption(w, QString::fromStdString(text));
}

std::string FormSettingsControls::text(QWidget* w) {
    return w ? ui::controlCaption(w).toStdString() : std::string();
}

void FormSettingsControls::setSecret(ui::TextBox* t, const std::string& secret) {
    if (t) {
        t->setPasswordChar(QStringLiteral("*")); // a masked box offers no copy
        t->setText(QString::fromStdString(secret));
    }
}

void FormSettingsControls::setSlider(ui::Slider* s, int thumb, std::optional<int> max, int value) {
    if (s) {
        s->setThumbPicture(ui::thumbPicture(thumb));
        // Must come before the clamp below, which reads the range: on a slider still ending at
        // 1000, a value of 4000 would show as 1000.
        if (max)
            s->setMax(*max);
        s->setValue(std::clamp(value, s->Min(), s->Max())); // a stored value past the scale shows at its end
    }
}

void FormSettingsControls::setItems(QWidget* w, const std::vector<std::string>& items) {
    if (auto* c = dynamic_cast<ui::ComboBox*>(w)) {
        c->Clear();
        for (const std::string& item : items)
            c->AddItem(QString::fromStdString(item));
    } else if (auto* l = dynamic_cast<ui::ListBox*>(w)) {
        l->Clear();
        for (const std::string& item : items)
            l->AddItem(QString::fromStdString(item));
    }
}

// Matches the whole text, case included, and stops at the first hit. Without a match the present
// selection stays.
void FormSettingsControls::selectText(QWidget* w, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    if (auto* c = dynamic_cast<ui::ComboBox*>(w)) {
        for (int i = 0; i < c->ListCount(); ++i)
            if (c->List(i) == wanted)
                return c->setListIndex(i);
    } else if (auto* l = dynamic_cast<ui::ListBox*>(w)) {
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->List(i) == wanted)
                return l->setListIndex(i);
    }
}

// An index at or past the end is ignored; a negative one goes through, which lets the fill ask for
// no selection with -1.
void FormSettingsControls::selectIndex(QWidget* w, int index) {
    if (auto* c = dynamic_cast<ui::ComboBox*>(w)) {
        if (index < c->ListCount())
            c->setListIndex(index);
    } else if (auto* l = dynamic_cast<ui::ListBox*>(w)) {
        if (index < l->ListCount())
            l->setListIndex(index);
    }
}

void FormSettingsControls::setTab(int tab) {
    if (ui::SSTab* t = m_controls.TabSt)
        if (tab >= 0 && tab < t->Tabs())
            t->setTab(tab);
}

void FormSettingsControls::setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) {
    ui::CheckBox* w = m_controls.btSound;
    // An empty caption normally keeps what the button shows; with bold on it is written even when
    // empty.
    if (!caption.empty() || bold)
        ui::setControlCaption(w, QString::fromStdString(caption));
    ui::setControlForeColor(w, colour);
    if (w) {
        QFont f = w->font();
        f.setBold(bold);
        w->setFont(f);
    }
}

void FormSettingsControls::lockList(ui::ComboBox* c) {
    if (c)
        c->setLocked(true);
}

void FormSettingsControls::sizeWindow() {
    QWidget* tabs = m_controls.TabSt;
    QWidget* ok = m_controls.btOK;
    ui::geometry::setWidth(&m_dialog, 5985);
    if (tabs && ok) {
        // Outer minus inner height is what the title bar and borders take. With tabs 5000, OK
        // button 400 and frame 300 the window becomes 6060 high.
        const double frame = ui::geometry::height(&m_dialog) - ui::geometry::scaleHeight(&m_dialog);
        ui::geometry::setHeight(&m_dialog,
                                ui::geometry::height(tabs) + ui::geometry::height(ok) + 360 + frame);
    }
    if (QWidget* focus = m_controls.picFocus)
        ui::geometry::setLeft(focus, -1000);
}

void FormSettingsControls::placeInterfacePanel() {
    QWidget* panel = m_controls.picIntFrame;
    QWidget* container = m_controls.picIntContainer;
    if (panel && container) {
        // The container comes first: a position is relative to the parent, and Qt hides a widget
        // that is given a new one.
        ui::geometry::setContainer(panel, container);
        ui::geometry::setTop(panel, 0);
        ui::geometry::setLeft(panel, -60);
        panel->setVisible(true); // the design keeps it hidden until it is in its container
    }
    if (ui::ucScrollbar* bar = m_controls.ucScrollbarV) {
        bar->setRepeatDelay(300);
        bar->setMax(1000);
        // A fifth of the maximum just set, so 200.
        bar->setLargeChange(bar->Max() / 5);
        if (container)
            bar->setWheelContainer(container);
        bar->setSmoothScroll(0.2f);
        bar->setValue(0);
    }
}

} // namespace sr::mainwindow

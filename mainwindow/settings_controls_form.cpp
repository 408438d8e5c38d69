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

QWidget* FormSettingsControls::find(const std::string& control, int index) {
    QWidget* w = m_dialog.control(QString::fromStdString(control), index);
    if (!w)
        m_missing.insert(index < 0 ? control : control + "(" + std::to_string(index) + ")");
    return w;
}

void FormSettingsControls::setTick(const std::string& control, int index, int value) {
    QWidget* w = find(control, index);
    if (auto* c = dynamic_cast<ui::CheckBox*>(w))
        c->setValue(value);
    else if (auto* b = dynamic_cast<ui::lvButtons_H*>(w))
        b->setValue(value != 0);
}

void FormSettingsControls::setEnabled(const std::string& control, int index, bool on) {
    if (QWidget* w = find(control, index))
        w->setEnabled(on);
}

void FormSettingsControls::setColour(const std::string& control, std::int32_t colour) {
    ui::setControlBackColor(find(control), colour);
}

void FormSettingsControls::setText(const std::string& control, const std::string& text) {
    QWidget* w = find(control);
    if (auto* t = dynamic_cast<ui::TextBox*>(w))
        t->setText(QString::fromStdString(text));
    else
        ui::setControlCaption(w, QString::fromStdString(text));
}

std::string FormSettingsControls::text(const std::string& control) {
    QWidget* w = find(control);
    return w ? ui::controlCaption(w).toStdString() : std::string();
}

void FormSettingsControls::setSecret(const std::string& control, const std::string& secret) {
    if (auto* t = dynamic_cast<ui::TextBox*>(find(control))) {
        t->setPasswordChar(QStringLiteral("*")); // a masked box offers no copy
        t->setText(QString::fromStdString(secret));
    }
}

void FormSettingsControls::setSlider(const std::string& control, int thumb, std::optional<int> max,
                                     int value) {
    if (auto* s = dynamic_cast<ui::Slider*>(find(control))) {
        s->setThumbPicture(ui::thumbPicture(thumb));
        if (max)
            s->setMax(*max);
        s->setValue(std::clamp(value, s->Min(), s->Max())); // a stored value past the scale shows at its end
    }
}

void FormSettingsControls::setItems(const std::string& control, const std::vector<std::string>& items) {
    QWidget* w = find(control);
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

void FormSettingsControls::selectText(const std::string& control, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    QWidget* w = find(control);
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

void FormSettingsControls::selectIndex(const std::string& control, int index) {
    QWidget* w = find(control);
    if (auto* c = dynamic_cast<ui::ComboBox*>(w)) {
        if (index < c->ListCount())
            c->setListIndex(index);
    } else if (auto* l = dynamic_cast<ui::ListBox*>(w)) {
        if (index < l->ListCount())
            l->setListIndex(index);
    }
}

void FormSettingsControls::setTab(int tab) {
    if (auto* t = dynamic_cast<ui::SSTab*>(find("TabSt")))
        if (tab >= 0 && tab < t->Tabs())
            t->setTab(tab);
}

void FormSettingsControls::setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) {
    QWidget* w = find("btSound");
    if (!caption.empty() || bold)
        ui::setControlCaption(w, QString::fromStdString(caption));
    ui::setControlForeColor(w, colour);
    if (w) {
        QFont f = w->font();
        f.setBold(bold);
        w->setFont(f);
    }
}

void FormSettingsControls::lockList(const std::string& control) {
    if (auto* c = dynamic_cast<ui::ComboBox*>(find(control)))
        c->setLocked(true);
}

void FormSettingsControls::sizeWindow() {
    QWidget* tabs = find("TabSt");
    QWidget* ok = find("btOK");
    ui::geometry::setWidth(&m_dialog, 5985);
    if (tabs && ok) {
        const double frame = ui::geometry::height(&m_dialog) - ui::geometry::scaleHeight(&m_dialog);
        ui::geometry::setHeight(&m_dialog,
                                ui::geometry::height(tabs) + ui::geometry::height(ok) + 360 + frame);
    }
    if (QWidget* focus = find("picFocus"))
        ui::geometry::setLeft(focus, -1000);
}

void FormSettingsControls::placeInterfacePanel() {
    QWidget* panel = find("picIntFrame");
    QWidget* container = find("picIntContainer");
    if (panel && container) {
        ui::geometry::setContainer(panel, container);
        ui::geometry::setTop(panel, 0);
        ui::geometry::setLeft(panel, -60);
    }
    if (auto* bar = dynamic_cast<ui::ucScrollbar*>(find("ucScrollbarV"))) {
        bar->setRepeatDelay(300);
        bar->setMax(1000);
        bar->setLargeChange(bar->Max() / 5);
        if (container)
            bar->setWheelContainer(container);
        bar->setValue(0);
    }
}

} // namespace sr::mainwindow

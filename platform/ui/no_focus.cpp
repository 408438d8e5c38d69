#include "platform/ui/no_focus.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <map>

namespace sr::ui {
namespace {

struct Kept {
    QPointer<QWidget> control;
    Qt::FocusPolicy policy = Qt::NoFocus;
};

std::map<const QWidget*, Kept>& table() {
    static std::map<const QWidget*, Kept> t;
    return t;
}

bool suppressedKind(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

} // namespace

void NoFocusSubclass(QWidget* control) {
    if (!control)
        return;
    auto it = table().find(control);
    if (it != table().end() && it->second.control) // a destroyed control's address may come back
        return;
    table()[control] = {control, control->focusPolicy()};
    if (control->hasFocus())
        control->clearFocus();
    control->setFocusPolicy(Qt::NoFocus);
}

void NoFocusRestore(QWidget* control) {
    auto it = table().find(control);
    if (it == table().end())
        return;
    if (it->second.control)
        it->second.control->setFocusPolicy(it->second.policy);
    table().erase(it);
}

bool NoFocusInstalled(const QWidget* control) {
    const auto it = table().find(control);
    return it != table().end() && it->second.control;
}

void RemCtrlFocus(QWidget* window, const std::string& mode) {
    if (!window)
        return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!suppressedKind(w))
            continue;
        if (mode == "Load")
            NoFocusSubclass(w);
        else
            NoFocusRestore(w);
    }
}

} // namespace sr::ui

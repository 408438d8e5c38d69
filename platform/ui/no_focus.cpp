/*
 * Limits controls to keyboard focus by changing their focus policy, and keeps what they had in one
 * table keyed by address so it can be given back. RemCtrlFocus does this for a whole window
 * through NoFocusSubclass and NoFocusRestore. FocusNextShown and ShownTabStops walk Qt's circular
 * focus chain and share the test tabStop.
 */
#include "platform/ui/no_focus.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <map>
#include <vector>

#include "platform/ui/accessibility.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/ss_tab.h"

namespace sr::ui {
namespace {

// The guarded pointer tells a live control from an old entry whose address has been reused.
struct Kept {
    QPointer<QWidget> control;
    Qt::FocusPolicy policy = Qt::NoFocus;
    bool mark = false;
};

std::map<const QWidget*, Kept>& table() {
    static std::map<const QWidget*, Kept> t;
    return t;
}

bool keyboardOnlyKind(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || dynamic_cast<const lvButtons_H*>(w);
}

} // namespace

void NoFocusSubclass(QWidget* control) {
    if (!control)
        return;
    auto it = table().find(control);
    if (it != table().end() && it->second.control) // a destroyed control's address may come back
        return;
    auto* button = dynamic_cast<lvButtons_H*>(control);
    // Saved before anything changes. A second call has already returned above, so the Tab-only
    // policy is not stored as the original one.
    table()[control] = {control, control->focusPolicy(), button && button->FocusMark()};
    // A focus a click gave it goes: from now on only the keyboard gives it one.
    if (control->hasFocus() && control->focusPolicy() != Qt::TabFocus)
        control->clearFocus();
    control->setFocusPolicy(Qt::TabFocus);
    if (button) {
        button->setFocusMark(true);
        button->update();
    }
}

void NoFocusRestore(QWidget* control) {
    auto it = table().find(control);
    if (it == table().end())
        return;
    // Null when the control has been destroyed; then only the entry is removed.
    if (QWidget* c = it->second.control) {
        c->setFocusPolicy(it->second.policy);
        if (auto* button = dynamic_cast<lvButtons_H*>(c))
            button->setFocusMark(it->second.mark);
    }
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
        // findChildren also descends into dialogs owned by the window; their controls report
        // another window() and are skipped.
        if (!keyboardOnlyKind(w) || w->window() != window)
            continue;
        if (mode == "Load")
            NoFocusSubclass(w);
        else
            NoFocusRestore(w);
    }
}

namespace {

bool tabStop(QWidget* window, const QWidget* w, const std::function<bool(const QWidget*)>& scrolledTo) {
    // A control with a focus proxy is passed over, since focus set on it would go to the proxy.
    // isVisibleTo looks at visibility within the window, so a window not yet shown still has tab
    // stops.
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || w->window() != window ||
        !w->isVisibleTo(window) || !w->isEnabled() || leftOffTheBus(w) || SSTab::onHiddenTab(w))
        return false;
    return !outsideItsContainer(w) || (scrolledTo && scrolledTo(w));
}

} // namespace

bool FocusNextShown(QWidget* window, bool next, const std::function<bool(const QWidget*)>& scrolledTo) {
    QWidget* focused = window->focusWidget();
    // Without a focused control the walk starts at the window itself. Coming back to the start
    // ends it, so the focused control is not offered again.
    QWidget* const from = focused && focused->window() == window ? focused : window;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!tabStop(window, w, scrolledTo))
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

std::vector<QWidget*> ShownTabStops(QWidget* window, const QWidget* within) {
    std::vector<QWidget*> out;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && tabStop(window, w, {}))
            out.push_back(w);
    return out;
}

} // namespace sr::ui

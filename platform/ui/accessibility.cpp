#include "platform/ui/accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace sr::ui {

namespace {

class DrawnControlInterface : public QAccessibleWidget {
public:
    DrawnControlInterface(QWidget* w, AccessibleControl* control)
        : QAccessibleWidget(w, QAccessible::Client), m_control(control) {}

    QAccessible::Role role() const override { return m_control->accessibleFacts().role; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return m_control->accessibleFacts().name;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const AccessibleFacts f = m_control->accessibleFacts();
        if (f.checkable) {
            s.checkable = true;
            s.checked = f.checked;
            s.pressed = f.checked;
            if (f.role == QAccessible::PageTab)
                s.selected = f.checked;
        }
        s.defaultButton = f.isDefault;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (m_control->accessibleFacts().pressable && widget()->isEnabled())
            names.prepend(pressAction()); // the first action is the one a screen reader runs
        return names;
    }

    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QWidget* w = widget();
        if (!w->isEnabled() || !m_control->accessibleFacts().pressable)
            return;
        AccessibleControl* control = m_control;
        QTimer::singleShot(0, w, [control] { control->accessiblePress(); });
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList() : QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    AccessibleControl* m_control;
};

QAccessibleInterface* drawnControlFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (auto* control = dynamic_cast<AccessibleControl*>(w))
        return new DrawnControlInterface(w, control);
    return nullptr;
}

} // namespace

void publishDrawnControl(QWidget* control) {
    // Installed after the application object so that it is asked before Qt's own widget interfaces.
    static const bool installed = [] {
        QAccessible::installFactory(drawnControlFactory);
        return true;
    }();
    (void)installed;
    if (!QAccessible::isActive())
        return; // nothing has asked yet, and the next question finds the control whole
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(control);
    if (existing && !dynamic_cast<DrawnControlInterface*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void notifyCheckedChange(QObject* control) {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent e(control, changed);
    QAccessible::updateAccessibility(&e);
}

} // namespace sr::ui

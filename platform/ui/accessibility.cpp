#include "platform/ui/accessibility.h"

#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>
#include <span>

namespace sr::ui {

namespace {

constexpr const char* kKindProperty = "_sr_buttonKind";

struct Facts {
    QAccessible::Role role = QAccessible::Client;
    QString name;
    bool checkable = false; // a toggle, check box, option button or tab
    bool checked = false;
    bool isDefault = false; // the window's Enter button
    bool pressable = false; // offers a press action
};

// A one-letter text is mostly a symbol-font glyph that says nothing: the tooltip names such a control.
QString spoken(const QString& text, const QWidget* w) {
    const QString t = text.simplified();
    return t.size() > 1 || w->toolTip().isEmpty() ? t : w->toolTip();
}

Facts buttonFacts(const lvButtons_H* b) {
    Facts f;
    ButtonKind kind = buttonKind(b);
    if (kind == ButtonKind::Automatic)
        kind = b->Mode() == 1 ? ButtonKind::Toggle : ButtonKind::Push;
    f.role = kind == ButtonKind::CheckBox ? QAccessible::CheckBox
             : kind == ButtonKind::Option ? QAccessible::RadioButton
             : kind == ButtonKind::Tab    ? QAccessible::PageTab
                                          : QAccessible::Button;
    f.checkable = kind != ButtonKind::Push;
    f.checked = b->Value();
    if (const auto* form = dynamic_cast<const Form*>(b->window()))
        f.isDefault = windowButton(*form, false) == b;
    f.pressable = true;
    // A name the window gave the button itself comes first; a button with nothing on it is still named, by
    // its program name.
    if (!b->accessibleName().isEmpty() && b->accessibleName() != b->displayText())
        f.name = b->accessibleName();
    else
        f.name = spoken(b->displayText(), b);
    if (f.name.isEmpty())
        f.name = b->accessibleDescription();
    return f;
}

bool clickable(const MouseEvents* m) {
    return m->Click.connected() || m->DblClick.connected();
}

Facts facts(QWidget* w) {
    if (auto* b = dynamic_cast<lvButtons_H*>(w))
        return buttonFacts(b);
    Facts f;
    if (auto* l = dynamic_cast<Label*>(w)) {
        // A label the window handles clicks on is a push button to screen readers.
        f.pressable = clickable(l);
        f.role = f.pressable ? QAccessible::Button : QAccessible::StaticText;
        f.name = spoken(l->accessibleName().isEmpty() ? l->text() : l->accessibleName(), l);
    } else if (auto* p = dynamic_cast<PictureBox*>(w)) {
        // A push button when the window handles clicks on it, else a panel holding controls or an image.
        f.pressable = clickable(p);
        f.role = f.pressable                                                     ? QAccessible::Button
                 : p->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) ? QAccessible::Pane
                                                                                 : QAccessible::Graphic;
        f.name = p->accessibleName().isEmpty() ? p->toolTip() : p->accessibleName();
    } else if (dynamic_cast<Shape*>(w)) {
        f.role = QAccessible::Graphic;
        f.name = w->accessibleName();
    } else if (dynamic_cast<Form*>(w)) {
        const Qt::WindowType type = w->windowType();
        f.role = !w->isWindow()                                                ? QAccessible::Pane
                 : type == Qt::Dialog || type == Qt::Tool || w->parentWidget() ? QAccessible::Dialog
                                                                               : QAccessible::Window;
        f.name = w->windowTitle();
    }
    // A pressable control with nothing on it (an icon) is still named, by its program name.
    if (f.pressable && f.name.isEmpty())
        f.name = w->accessibleDescription();
    return f;
}

// What a press through the bus does: the control's own click.
void press(QWidget* w) {
    if (auto* b = dynamic_cast<lvButtons_H*>(w)) {
        b->simulateClick();
        return;
    }
    MouseEvents* m = dynamic_cast<Label*>(w);
    if (!m)
        m = dynamic_cast<PictureBox*>(w);
    if (!m)
        return;
    m->MouseDown.raise(1, 0, 0.0f, 0.0f);
    m->MouseUp.raise(1, 0, 0.0f, 0.0f);
    m->Click.raise();
}

class DrawnControlInterface : public QAccessibleWidget {
public:
    explicit DrawnControlInterface(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::Role role() const override { return facts(widget()).role; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? facts(widget()).name : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const Facts f = facts(widget());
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
        if (facts(widget()).pressable && widget()->isEnabled())
            names.prepend(pressAction()); // the first action is the one a screen reader runs
        return names;
    }

    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QWidget* w = widget();
        if (!w->isEnabled() || !facts(w).pressable)
            return;
        // Later, from the event loop: a click that opens a modal window must not hold the caller's reply.
        QTimer::singleShot(0, w, [w] { press(w); });
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList() : QAccessibleWidget::keyBindingsForAction(name);
    }
};

bool drawn(QObject* o) {
    return dynamic_cast<lvButtons_H*>(o) || dynamic_cast<Label*>(o) || dynamic_cast<PictureBox*>(o) ||
           dynamic_cast<Shape*>(o) || dynamic_cast<Form*>(o);
}

QAccessibleInterface* drawnControlFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    return w && drawn(w) ? new DrawnControlInterface(w) : nullptr;
}

} // namespace

void setButtonKind(QWidget* button, ButtonKind kind) {
    button->setProperty(kKindProperty, int(kind));
}

ButtonKind buttonKind(const QWidget* button) {
    return ButtonKind(button->property(kKindProperty).toInt());
}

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

lvButtons_H* windowButton(const Form& window, bool cancel) {
    static const char* const kEnter[] = {"btOK"};
    static const char* const kEsc[] = {"btCancel", "btClose", "btOK"};
    const auto names = cancel ? std::span<const char* const>(kEsc) : std::span<const char* const>(kEnter);
    for (const char* name : names) {
        auto* b = dynamic_cast<lvButtons_H*>(window.control(QString::fromLatin1(name)));
        if (!b)
            continue;
        // A control on a tab that is not shown stands far outside the window.
        const QRect inWindow(b->mapTo(&window, QPoint(0, 0)), b->size());
        return b->isVisible() && b->isEnabled() && inWindow.intersects(window.rect()) ? b : nullptr;
    }
    return nullptr;
}

} // namespace sr::ui

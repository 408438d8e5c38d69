#include "platform/ui/accessibility.h"

#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <span>

namespace sr::ui {

namespace {

constexpr const char* kKindProperty = "_sr_buttonKind";
constexpr const char* kSpokenName = "_sr_spokenName";
constexpr const char* kGroupFirst = "_sr_groupFirst"; // on each part of a group read together: the first
constexpr const char* kGroupParts = "_sr_groupParts"; // on the first: every part
constexpr const char* kGroupName = "_sr_groupName";   // on the first: what the group shows
constexpr const char* kPlaying = "_sr_playing";       // set on a control that plays: whether it does now
constexpr const char* kTenthsLeft = "_sr_tenthsLeft"; // and its time left and length, in tenths of seconds
constexpr const char* kTenthsLong = "_sr_tenthsLong";
constexpr const char* kLabelledBy = "_sr_labelledBy";
constexpr const char* kOffBus = "_sr_offBus";
constexpr const char* kNamedBy = "_sr_namedBy";         // on a control: the labels its name is made of
constexpr const char* kNames = "_sr_names";             // on a label: the controls whose names it is part of
constexpr const char* kSpokenLabel = "_sr_spokenLabel"; // on a combo box: the label only screen readers read

struct Facts {
    QAccessible::Role role = QAccessible::Client;
    QString name;
    bool checkable = false; // a toggle, check box, option button or tab
    bool checked = false;
    bool isDefault = false; // the window's Enter button
    bool pressable = false; // offers a press action
    bool hidden = false;    // left off what is shown: outside its window, or a part read by another
};

QWidget* groupFirst(const QWidget* w) {
    return qobject_cast<QWidget*>(w->property(kGroupFirst).value<QObject*>());
}

// The parts of the group `first` leads, left to right.
std::vector<QWidget*> groupParts(const QWidget* first) {
    std::vector<QWidget*> parts;
    for (const QVariant& v : first->property(kGroupParts).toList())
        if (auto* w = qobject_cast<QWidget*>(v.value<QObject*>()))
            parts.push_back(w);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return parts;
}

// The part that reads for the whole group: the leftmost one not hidden (digits the display does not use are).
QWidget* groupReader(const QWidget* part) {
    QWidget* first = groupFirst(part);
    if (!first)
        return nullptr;
    for (QWidget* w : groupParts(first))
        if (!w->isHidden())
            return w;
    return first;
}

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
    if (QWidget* first = groupFirst(w)) {
        f.role = QAccessible::StaticText;
        f.hidden = groupReader(w) != w || outsideItsContainer(w);
        f.name = first->property(kGroupName).toString() + QStringLiteral(" ") + groupText(first);
        return f;
    }
    if (auto* l = dynamic_cast<Label*>(w)) {
        // A label the window handles clicks on is a push button to screen readers.
        f.pressable = clickable(l);
        f.role = f.pressable ? QAccessible::Button : QAccessible::StaticText;
        const QString shown = l->accessibleName().isEmpty() ? l->text() : l->accessibleName();
        // A label that shows nothing (a status icon put out) reads nothing, whatever tooltip it kept.
        f.name = shown.trimmed().isEmpty() && !f.pressable ? QString() : spoken(shown, l);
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
    f.hidden = outsideItsContainer(w);
    return f;
}

Facts spokenFacts(QWidget* w) {
    Facts f = facts(w);
    if (const QString own = w->property(kSpokenName).toString(); !own.isEmpty())
        f.name = own;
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

// Whether a screen reader is given child `w`: not when it stands outside its container (a control on a tab
// that is not shown, a line laid out below the window's bottom edge) nor when another part of its group
// reads it.
bool published(const QWidget* w) {
    if (w->isWindow() || qobject_cast<const QMenu*>(w) || w->property(kOffBus).toBool())
        return false;
    if (groupFirst(w) && groupReader(w) != w)
        return false;
    return !outsideItsContainer(w);
}

// A container that publishes only the children a screen reader is given.
class ShownChildrenInterface : public QAccessibleWidget {
public:
    ShownChildrenInterface(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return int(kids().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> k = kids();
        return index >= 0 && index < k.size() ? QAccessible::queryAccessibleInterface(k[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
        return w ? int(kids().indexOf(w)) : -1;
    }

private:
    // Worked out at each question: a tab switch or a scroll moves controls without telling anyone.
    QList<QWidget*> kids() const {
        QList<QWidget*> k;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && published(w))
                k.append(w);
        return k;
    }
};

class DrawnControlInterface : public ShownChildrenInterface, public QAccessibleValueInterface {
public:
    explicit DrawnControlInterface(QWidget* w) : ShownChildrenInterface(w, QAccessible::Client) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && widget()->property(kPlaying).isValid())
            return static_cast<QAccessibleValueInterface*>(this);
        return ShownChildrenInterface::interface_cast(t);
    }

    // The time left of what the control plays, read only.
    QVariant currentValue() const override { return tenths(kTenthsLeft); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return tenths(kTenthsLong); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.1; }

    QAccessible::Role role() const override { return facts(widget()).role; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? spokenFacts(widget()).name : QAccessibleWidget::text(t);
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
        if (widget()->property(kPlaying).toBool())
            s.pressed = true;
        if (f.hidden)
            s.invisible = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = ShownChildrenInterface::actionNames();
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

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto r = ShownChildrenInterface::relations(match);
        if (match & QAccessible::Label)
            if (auto* label = qobject_cast<QWidget*>(widget()->property(kLabelledBy).value<QObject*>()))
                if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(label))
                    r.append({i, QAccessible::Label});
        return r;
    }

private:
    double tenths(const char* property) const { return widget()->property(property).toInt() / 10.0; }
};

// Qt leaves pop-ups out of the application's windows: a menu open now is read among them, so that a
// screen reader walking the windows finds its items.
class ApplicationInterface : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(menus().size()); }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const std::vector<QMenu*> m = menus();
        const auto i = std::size_t(index - windows);
        return i < m.size() ? QAccessible::queryAccessibleInterface(m[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const int i = QAccessibleApplication::indexOfChild(child); i >= 0 || !child)
            return i;
        const std::vector<QMenu*> m = menus();
        const auto at = std::find(m.begin(), m.end(), child->object());
        return at == m.end() ? -1 : QAccessibleApplication::childCount() + int(at - m.begin());
    }

private:
    static std::vector<QMenu*> menus() {
        std::vector<QMenu*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                out.push_back(m);
        return out;
    }
};

// A text box is one entry to screen readers: its name, and the text and editing of the editor inside it,
// which is not published on its own.
class TextBoxInterface : public QAccessibleWidget {
public:
    explicit TextBoxInterface(TextBox* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->Text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (QAccessibleInterface* e = editor()) {
            const QAccessible::State inner = e->state();
            s.focused = inner.focused;
            s.focusable = inner.focusable;
            s.readOnly = inner.readOnly;
            s.editable = inner.editable;
            s.multiLine = inner.multiLine;
            s.passwordEdit = inner.passwordEdit;
        }
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface || t == QAccessible::EditableTextInterface)
            if (QAccessibleInterface* e = editor())
                return e->interface_cast(t);
        return QAccessibleWidget::interface_cast(t);
    }

private:
    TextBox* box() const { return static_cast<TextBox*>(widget()); }
    QAccessibleInterface* editor() const { return QAccessible::queryAccessibleInterface(box()->editor()); }
};

// An up-down is named after the box it steps; its arrows keep their own names.
class UpDownInterface : public QAccessibleWidget {
public:
    explicit UpDownInterface(UpDown* w) : QAccessibleWidget(w, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        const auto* u = static_cast<UpDown*>(widget());
        if (t == QAccessible::Name && u->accessibleName().isEmpty() && u->BuddyControl())
            return u->BuddyControl()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

bool drawn(QObject* o) {
    return dynamic_cast<lvButtons_H*>(o) || dynamic_cast<Label*>(o) || dynamic_cast<PictureBox*>(o) ||
           dynamic_cast<Shape*>(o) || dynamic_cast<Form*>(o);
}

// Screen readers take a combo box's name from the labels that name it, not from the box: where no label
// of its own says `name`, a label that they alone read does.
void speakComboName(QComboBox* combo, const QString& name) {
    auto* spoken = qobject_cast<QLabel*>(combo->property(kSpokenLabel).value<QObject*>());
    if (!spoken) {
        QWidget* parent = combo->parentWidget();
        if (!parent || name.isEmpty())
            return;
        for (QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->buddy() == combo && nameFromLabel(l->text()) == name)
                return;
        spoken = new QLabel(parent);
        spoken->hide();
        spoken->setBuddy(combo);
        combo->setProperty(kSpokenLabel, QVariant::fromValue<QObject*>(spoken));
    }
    spoken->setText(name);
}

QAccessibleInterface* drawnControlFactory(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance())
        return new ApplicationInterface;
    auto* w = qobject_cast<QWidget*>(object);
    if (auto* box = dynamic_cast<TextBox*>(w))
        return new TextBoxInterface(box);
    if (auto* upDown = dynamic_cast<UpDown*>(w))
        return new UpDownInterface(upDown);
    if (dynamic_cast<SSTab*>(w))
        return new ShownChildrenInterface(w, QAccessible::Pane);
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
        // An application interface asked for before is Qt's own, which knows no menus.
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        if (app && !dynamic_cast<ApplicationInterface*>(app))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        return true;
    }();
    (void)installed;
    // An interface asked for while the control was still being built (a window's base part: an event
    // before the bus is up) would stay Qt's plain one.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(control);
    if (existing && !dynamic_cast<DrawnControlInterface*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void setSpokenName(QWidget* control, const QString& name) {
    if (drawn(control))
        control->setProperty(kSpokenName, name);
    else
        control->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An editable combo box's own text field is read on its own.
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
        speakComboName(combo, name);
    }
}

void nameBy(QWidget* control, QLabel* label) {
    label->setBuddy(control);
    setSpokenName(control, nameFromLabel(label->text()));
}

void leaveOffTheBus(QWidget* control, bool off) {
    control->setProperty(kOffBus, off);
}

bool leftOffTheBus(const QWidget* control) {
    return control->property(kOffBus).toBool();
}

void labelledBy(QWidget* control, QWidget* label) {
    control->setProperty(kLabelledBy, QVariant::fromValue<QObject*>(label));
}

namespace {
QList<QWidget*> widgetList(const QObject* o, const char* property) {
    QList<QWidget*> out;
    for (const QVariant& v : o->property(property).toList())
        if (auto* w = qobject_cast<QWidget*>(v.value<QObject*>()))
            out.append(w);
    return out;
}

void nameFromLabels(QWidget* control) {
    QStringList parts;
    for (QWidget* w : widgetList(control, kNamedBy))
        if (auto* l = qobject_cast<QLabel*>(w); l && !nameFromLabel(l->text()).isEmpty())
            parts.append(nameFromLabel(l->text()));
    setSpokenName(control, parts.join(QStringLiteral(": ")));
}
} // namespace

void nameBy(QWidget* control, const std::vector<QLabel*>& labels) {
    QVariantList all;
    for (QLabel* l : labels) {
        all.append(QVariant::fromValue<QObject*>(l));
        QVariantList names = l->property(kNames).toList();
        names.append(QVariant::fromValue<QObject*>(control));
        l->setProperty(kNames, names);
    }
    control->setProperty(kNamedBy, all);
    nameFromLabels(control);
}

void labelTextChanged(QLabel* label) {
    if (QWidget* named = label->buddy())
        setSpokenName(named, nameFromLabel(label->text()));
    for (QWidget* named : widgetList(label, kNames))
        nameFromLabels(named);
}

QString nameFromLabel(const QString& labelText) {
    QString t = labelText.simplified();
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

void readTogether(const std::vector<QWidget*>& parts, const QString& name) {
    if (parts.empty())
        return;
    QVariantList all;
    for (QWidget* p : parts) {
        p->setProperty(kGroupFirst, QVariant::fromValue<QObject*>(parts.front()));
        all.append(QVariant::fromValue<QObject*>(p));
    }
    parts.front()->setProperty(kGroupParts, all);
    parts.front()->setProperty(kGroupName, name);
}

void setGroupName(QWidget* part, const QString& name) {
    if (QWidget* first = groupFirst(part))
        first->setProperty(kGroupName, name);
}

QString groupText(const QWidget* firstPart) {
    QString text;
    for (const QWidget* w : groupParts(firstPart))
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->isHidden())
            text += l->text().trimmed();
    return text;
}

bool outsideItsContainer(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (control->isWindow() || !parent || control->size().isEmpty())
        return false;
    // Clipped by every container up to the window: a panel scrolled inside a smaller view shows only what
    // lies in the view.
    QRect shown = control->geometry();
    for (const QWidget* c = parent; c; c = c->parentWidget()) {
        shown = shown.intersected(c->rect());
        if (shown.isEmpty())
            return true;
        if (c->isWindow())
            break;
        shown.translate(c->pos());
    }
    return false;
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

void setPlaying(QWidget* control, bool playing, double secondsLeft, double length) {
    const QVariant was = control->property(kPlaying);
    const int left = playing ? int(std::lround(std::max(secondsLeft, 0.0) * 10)) : 0;
    const int tenthsLong = playing ? int(std::lround(std::max(length, 0.0) * 10)) : 0;
    const bool stateChanged = was.isValid() && was.toBool() != playing;
    const bool valueChanged = control->property(kTenthsLeft).toInt() != left;
    if (!stateChanged && !valueChanged && was.isValid() &&
        control->property(kTenthsLong).toInt() == tenthsLong)
        return;
    control->setProperty(kPlaying, playing);
    control->setProperty(kTenthsLeft, left);
    control->setProperty(kTenthsLong, tenthsLong);
    if (!QAccessible::isActive())
        return;
    if (stateChanged) {
        QAccessible::State changed;
        changed.pressed = true;
        QAccessibleStateChangeEvent e(control, changed);
        QAccessible::updateAccessibility(&e);
    }
    if (valueChanged) {
        QAccessibleValueChangeEvent e(control, left / 10.0);
        QAccessible::updateAccessibility(&e);
    }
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

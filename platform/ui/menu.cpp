/*
 * Runs pop-up menus from a tree of MenuItem objects. PopupMenu() builds a temporary QMenu from the
 * visible items, shows it and waits, then finds the chosen item through the pointer stored in its
 * action. With the script enabled nothing is shown: the item names are recorded and the next
 * queued name is chosen instead. Both ways end by raising the item's Click.
 */
#include "platform/ui/menu.h"

#include "platform/ui/caption.h"
#include "platform/ui/input_state.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <deque>

namespace sr::ui {

namespace {
struct Script {
    bool enabled = false;
    std::deque<QString> choices;
    std::vector<std::vector<QString>> shown;
};
Script& script() {
    static Script s;
    return s;
}

MenuItem* findChosen(MenuItem* menu, const QString& name) {
    for (MenuItem* it : menu->items()) {
        if (!it->Visible())
            continue;
        // A match ends the search of this level, so a disabled item or separator of that name
        // counts as no choice even if a later sibling shares the name.
        if (it->Name().compare(name, Qt::CaseInsensitive) == 0)
            return it->Enabled() && !it->isSeparator() ? it : nullptr;
        if (!it->items().empty())
            if (MenuItem* deeper = findChosen(it, name))
                return deeper;
    }
    return nullptr;
}

void record(MenuItem* menu, std::vector<QString>& out) {
    for (MenuItem* it : menu->items()) {
        if (!it->Visible())
            continue;
        QString n = it->Name();
        // A checked, disabled item named mnuA is recorded as "~*mnuA", the tilde being added last.
        if (it->Checked())
            n.prepend(QLatin1Char('*'));
        if (!it->Enabled())
            n.prepend(QLatin1Char('~'));
        out.push_back(n);
    }
}
} // namespace

MenuItem::MenuItem(const QString& name, const QString& caption, int index, QObject* parent)
    : QObject(parent), m_name(name), m_caption(caption), m_index(index) {}

// Qt's parent link owns the new item: it is deleted with this one, and m_items holds plain
// pointers.
MenuItem* MenuItem::add(const QString& name, const QString& caption, int index) {
    auto* it = new MenuItem(name, caption, index, this);
    m_items.push_back(it);
    return it;
}

MenuItem* MenuItem::find(const QString& name, int index) {
    if (m_index == index && m_name.compare(name, Qt::CaseInsensitive) == 0)
        return this;
    for (MenuItem* it : m_items)
        if (MenuItem* f = it->find(name, index))
            return f;
    return nullptr;
}

QMenu* buildMenu(MenuItem* menu, QWidget* parent) {
    auto* qm = new QMenu(parent);
    for (MenuItem* it : menu->items()) {
        if (!it->Visible())
            continue;
        if (it->isSeparator()) {
            qm->addSeparator();
            continue;
        }
        // QMenu reads "&" as this toolkit does.
        const QString text = normaliseLineBreaks(it->Caption());
        if (!it->items().empty()) {
            QMenu* sub = buildMenu(it, qm);
            sub->setTitle(text);
            sub->setEnabled(it->Enabled());
            qm->addMenu(sub);
            continue;
        }
        QAction* a = qm->addAction(text);
        a->setEnabled(it->Enabled());
        // setChecked() has no effect on an action that is not checkable, so this has to come
        // first.
        a->setCheckable(it->Checked());
        a->setChecked(it->Checked());
        a->setData(QVariant::fromValue(static_cast<QObject*>(it)));
    }
    return qm;
}

MenuItem* PopupMenu(MenuItem* menu, QWidget* owner, const QPoint* globalPos, bool firstItemCurrent) {
    Script& s = script();
    MenuItem* chosen = nullptr;
    if (s.enabled) {
        std::vector<QString> names;
        record(menu, names);
        s.shown.push_back(names);
        if (!s.choices.empty()) {
            const QString name = s.choices.front();
            // Removed before Click is raised, so a menu opened by the handler takes the next name.
            // With the queue empty, the menu counts as dismissed.
            s.choices.pop_front();
            if (!name.isEmpty())
                chosen = findChosen(menu, name);
        }
    } else {
        QMenu* qm = buildMenu(menu, owner);
        const QPoint at = globalPos ? *globalPos : InputState::cursorPos();
        // An item run through its accessible action only triggers: it closes the menu as a click does.
        QPointer<QAction> triggered;
        QList<QMenu*> all = qm->findChildren<QMenu*>();
        all.append(qm);
        for (QMenu* m : all)
            QObject::connect(m, &QMenu::triggered, qm, [&triggered, qm](QAction* action) {
                triggered = action;
                qm->close();
            });
        if (firstItemCurrent)
            // Once it shows: its own opening sets the current item.
            QTimer::singleShot(0, qm, [qm] {
                for (QAction* item : qm->actions())
                    if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                        qm->setActiveAction(item);
                        break;
                    }
            });
        QAction* a = qm->exec(at);
        // The lambdas hold a reference to the local triggered, and qm outlives this call until
        // deleteLater() takes effect.
        for (QMenu* m : all)
            QObject::disconnect(m, &QMenu::triggered, qm, nullptr);
        // exec() returns null when the menu was ended by close(), so the action caught by the
        // lambda is used instead.
        if (!a)
            a = triggered;
        if (a)
            chosen = static_cast<MenuItem*>(a->data().value<QObject*>());
        qm->deleteLater();
    }
    if (chosen) {
        // The handler may delete the item; the guard then turns null and the caller gets null, not
        // a dangling pointer.
        QPointer<MenuItem> guard(chosen);
        chosen->Click.raise();
        if (!guard)
            return nullptr;
    }
    return chosen;
}

void PopupScript::enable() {
    script().enabled = true;
}
void PopupScript::disable() {
    // Also drops unused choices and the recorded menus, so read shown() before calling this.
    script() = Script{};
}
void PopupScript::choose(const QString& itemName) {
    script().choices.push_back(itemName);
}
const std::vector<std::vector<QString>>& PopupScript::shown() {
    return script().shown;
}

} // namespace sr::ui

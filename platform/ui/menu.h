#pragma once
// Menus: a tree of named items (caption with access keys, "-" for a separator, visible, enabled, checked,
// Click), found by name and index like controls. PopupMenu shows a menu's visible items at the mouse and
// waits for the choice; the chosen item (clicked, or run through its accessible action) raises Click. Tests
// script the choice instead. UI thread only.
#include "platform/ui/event.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace sr::ui {

class MenuItem : public QObject {
public:
    MenuItem(const QString& name, const QString& caption, int index = -1, QObject* parent = nullptr);

    QString Name() const { return m_name; }
    int Index() const { return m_index; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }
    bool Visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }
    bool Checked() const { return m_checked; }
    void setChecked(bool c) { m_checked = c; }
    QString Tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }
    bool isSeparator() const { return m_caption == QLatin1String("-"); }

    MenuItem* add(const QString& name, const QString& caption, int index = -1);
    const std::vector<MenuItem*>& items() const { return m_items; }
    // This item or one below it, by name (any letter case) and index.
    MenuItem* find(const QString& name, int index = -1);

    Event<> Click;

private:
    QString m_name, m_caption, m_tag;
    int m_index;
    bool m_visible = true, m_enabled = true, m_checked = false;
    std::vector<MenuItem*> m_items;
};

// Builds the Qt menu of an item's visible children (for tests and for menu bars).
QMenu* buildMenu(MenuItem* menu, QWidget* parent);

// Shows `menu`'s visible items as a pop-up at `globalPos` (the mouse position when null) and waits; the
// chosen item raises Click after the menu has closed. Returns the chosen item or null. A menu opened from
// the keyboard (`firstItemCurrent`) starts with its first enabled item current, so the arrows and Return
// work at once.
MenuItem* PopupMenu(MenuItem* menu, QWidget* owner = nullptr, const QPoint* globalPos = nullptr,
                    bool firstItemCurrent = false);

// Test seam: while scripted, a pop-up is recorded (the names of its visible items, with "~" before disabled
// ones and "*" before checked ones) and the next queued choice is taken by name (an empty name: cancelled).
class PopupScript {
public:
    static void enable();
    static void disable();
    static void choose(const QString& itemName);
    static const std::vector<std::vector<QString>>& shown();
};

} // namespace sr::ui

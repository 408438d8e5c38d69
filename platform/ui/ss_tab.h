#pragma once
// The tab control. Controls placed on a tab are children of the tab control itself; while their tab is not
// shown they sit 75,000 twips to the left of their place (code that positions them allows for that), and come
// back when their tab is chosen. Choosing a tab, by the user or by setting Tab, raises Click with the tab
// shown before. The tab row takes the focus by Tab (not by a click) and the arrow keys choose a tab. Tab
// captions are set by position and follow the access-key rule ("&&" shows one "&").
#include "platform/ui/control.h"
#include "platform/ui/event.h"

#include <QWidget>

class QTabBar;

namespace sr::ui {

inline constexpr double kHiddenTabOffset = 75000.0;

class SSTab : public Control<QWidget> {
public:
    explicit SSTab(QWidget* parent = nullptr);

    int Tabs() const;
    void setTabs(int n);
    int Tab() const;
    void setTab(int index);
    QString TabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);
    bool TabEnabled(int index) const;
    void setTabEnabled(int index, bool on);
    bool TabVisible(int index) const;
    void setTabVisible(int index, bool on);
    double TabHeight() const;
    void setTabHeight(double twips);

    // Puts a control (created with this tab control as its parent) on tab `tab`, at its current place.
    void placeOnTab(QWidget* control, int tab);
    // The tab a control stands on, -1 when none.
    int tabOf(const QWidget* control) const;
    // Whether `control`, or a container it is in, stands on a tab of some tab control that is not shown.
    static bool onHiddenTab(const QWidget* control);

    Event<int> Click; // the previous tab

protected:
    void resizeEvent(QResizeEvent* e) override;
    void applyColours() override;

private:
    void switchTo(int index);
    void check(int index) const;
    QTabBar* m_bar;
    int m_current = 0;
    QStringList m_captions;
    double m_tabHeight = 300;
};

} // namespace sr::ui

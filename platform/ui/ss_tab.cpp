/*
 * Shows pages of controls behind a row of tabs by moving them instead of hiding them: a control is
 * shifted far to the left while its tab is not current. The tab number sits in a dynamic property
 * on the control, and m_current says which number is in place. setTab, setTabs and the row's own
 * signal meet in switchTo, which moves the controls, brings the row in step and raises Click.
 */
#include "platform/ui/ss_tab.h"

#include "platform/error/vb_error.h"
#include "platform/ui/caption.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/twips.h"

#include <QPainter>
#include <QTabBar>

namespace sr::ui {

namespace {
constexpr const char* kTabProp = "_sr_tab";

// The style's own focus tint of the current tab is too faint to see.
class TabRow : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent* e) override {
        QTabBar::paintEvent(e);
        if (!hasFocus() || currentIndex() < 0)
            return;
        QPainter p(this);
        drawFocusMark(p, tabRect(currentIndex()).adjusted(2, 2, -2, -2),
                      palette().color(QPalette::WindowText));
    }
};
} // namespace

SSTab::SSTab(QWidget* parent) : Control<QWidget>(parent) {
    m_bar = new TabRow(this);
    m_bar->setExpanding(true);
    m_bar->setDrawBase(true);
    // Reached by the keyboard only, so a click on a tab leaves the focus where it was.
    m_bar->setFocusPolicy(Qt::TabFocus);
    // The row answers to the tab control's program name, as every control does.
    QObject::connect(this, &QObject::objectNameChanged, m_bar,
                     [this](const QString& name) { m_bar->setAccessibleDescription(name); });
    setTabs(3);
    // Answers clicks and arrow keys in the row. The test against m_current ignores a signal for
    // the tab already in place.
    QObject::connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i != m_current)
            switchTo(i);
    });
    setAutoFillBackground(true);
}

void SSTab::check(int index) const {
    if (index < 0 || index >= m_bar->count())
        throw VbError(380, "Invalid property value");
}

int SSTab::Tabs() const {
    return m_bar->count();
}

void SSTab::setTabs(int n) {
    n = std::max(1, n);
    // Adding the first tab or removing the current one changes the row's own current index;
    // unblocked, that could reach switchTo in the middle of these loops.
    const QSignalBlocker block(m_bar);
    while (m_bar->count() < n) {
        m_captions << QStringLiteral("Tab %1").arg(m_bar->count());
        m_bar->addTab(m_captions.back());
    }
    while (m_bar->count() > n) {
        m_bar->removeTab(m_bar->count() - 1);
        m_captions.removeLast();
    }
    // Cutting 5 tabs to 3 while tab 4 is current chooses tab 2 and raises Click with 4. Controls
    // of a removed tab keep their number and stay off to the left.
    if (m_current >= n)
        switchTo(n - 1);
}

int SSTab::Tab() const {
    return m_current;
}

void SSTab::setTab(int index) {
    check(index);
    if (index == m_current)
        return;
    switchTo(index);
}

// Only direct children with a tab number are moved; what lies inside them goes along. A control at
// left 1200 goes to -73800 when its tab is left and back to 1200 when it is chosen.
void SSTab::switchTo(int index) {
    const int previous = m_current;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == m_bar || !w->property(kTabProp).isValid())
            continue;
        const int t = w->property(kTabProp).toInt();
        if (t == previous && t != index)
            geometry::setLeft(w, geometry::left(w) - kHiddenTabOffset);
        else if (t == index && t != previous)
            geometry::setLeft(w, geometry::left(w) + kHiddenTabOffset);
    }
    m_current = index;
    {
        // The controls and m_current already stand at the new tab, so the row must not report the
        // change again.
        const QSignalBlocker block(m_bar);
        m_bar->setCurrentIndex(index);
    }
    // Comes last, so a handler finds the new tab in Tab() and the controls in place.
    Click.raise(previous);
}

QString SSTab::TabCaption(int index) const {
    check(index);
    return m_captions[index];
}

void SSTab::setTabCaption(int index, const QString& caption) {
    check(index);
    m_captions[index] = caption;
    // Qt's tab bar reads "&" as this toolkit does.
    m_bar->setTabText(index, normaliseLineBreaks(caption));
}

bool SSTab::TabEnabled(int index) const {
    check(index);
    return m_bar->isTabEnabled(index);
}

void SSTab::setTabEnabled(int index, bool on) {
    check(index);
    // Signals stay on here: if the row picks another current tab because this one goes, the
    // constructor's handler moves the controls to match.
    m_bar->setTabEnabled(index, on);
}

bool SSTab::TabVisible(int index) const {
    check(index);
    return m_bar->isTabVisible(index);
}

void SSTab::setTabVisible(int index, bool on) {
    check(index);
    m_bar->setTabVisible(index, on);
}

double SSTab::TabHeight() const {
    return m_tabHeight;
}

void SSTab::setTabHeight(double twips) {
    m_tabHeight = std::max(0.0, twips);
    m_bar->setGeometry(0, 0, width(), twipsToPixels(m_tabHeight));
}

void SSTab::placeOnTab(QWidget* control, int tab) {
    check(tab);
    if (control->parentWidget() != this)
        geometry::setContainer(control, this);
    const QVariant old = control->property(kTabProp);
    // A control never placed before stands at its visible place, so it counts as shown. Only a
    // change between shown and hidden shifts it; from one hidden tab to another just the number
    // changes, or the offset would be applied twice.
    const bool wasShown = !old.isValid() || old.toInt() == m_current;
    const bool nowShown = tab == m_current;
    control->setProperty(kTabProp, tab);
    if (wasShown && !nowShown)
        geometry::setLeft(control, geometry::left(control) - kHiddenTabOffset);
    else if (!wasShown && nowShown)
        geometry::setLeft(control, geometry::left(control) + kHiddenTabOffset);
    // A control added after the row would otherwise lie over it.
    m_bar->raise();
}

// Controls on a hidden tab are only moved away, so Qt may still call them visible; this compares
// tab numbers instead, from the control up through its containers to the window. A shown tab
// inside a hidden one is therefore found too. Null gives false.
bool SSTab::onHiddenTab(const QWidget* control) {
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        const auto* tabs = dynamic_cast<const SSTab*>(w->parentWidget());
        const QVariant t = w->property(kTabProp);
        if (tabs && t.isValid() && t.toInt() != tabs->m_current)
            return true;
    }
    return false;
}

int SSTab::tabOf(const QWidget* control) const {
    const QVariant v = control->property(kTabProp);
    return v.isValid() ? v.toInt() : -1;
}

void SSTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The row is in no layout, so it follows the width here. At 15 twips a pixel the default 300
    // twips make 20 pixels.
    m_bar->setGeometry(0, 0, width(), twipsToPixels(m_tabHeight));
}

void SSTab::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    p.setColor(QPalette::WindowText, toQColor(m_foreColor));
    setPalette(p);
}

} // namespace sr::ui

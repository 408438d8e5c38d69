/*
 * Keeps a console window to which callers append lines, and lays it out in twips. Console and
 * ShowConsole create the window on demand through the pointer that runConsole finds in the
 * start-up hooks, so both share one. The Close button only hides it, keeping its lines; the
 * window's close box destroys it, the QPointer turns null, and the next call starts with an empty
 * one. Calls belong on the user-interface thread, as with all Qt widgets.
 */
#include "core/startup/console_window.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <cmath>

#include "core/startup/startup_hooks.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_ops.h"

namespace sr::startup {
namespace {

// The console of the windows the installed start-up hooks were made with, so that every writer reaches
// the run's one without being handed it.
QPointer<ConsoleWindow>& runConsole() {
    return startupHooks().windows().console;
}

int px(double twips) {
    return ui::twipsToPixels(twips);
}
QRect pxRect(const QRect& t) {
    return QRect(px(t.x()), px(t.y()), px(t.width()), px(t.height()));
}

} // namespace

ConsoleLayout consoleLayout(int innerWidthTwips, int innerHeightTwips, int buttonHeightTwips) {
    ConsoleLayout l;
    const int listLeft = 120, listTop = 120;
    const int listHeight = innerHeightTwips - 360 - buttonHeightTwips;
    const int listWidth = innerWidthTwips - 240;
    l.list = QRect(listLeft, listTop, listWidth, listHeight);
    // Four equal buttons share the list's width less three gaps of 120. An inner width of 6000
    // gives a list of 5760 and w = 1350, with left edges at 120, 1590, 3060 and 4530, the last
    // button ending at 5880 with the list.
    const int w = static_cast<int>(std::nearbyint((listWidth - 360) / 4.0));
    const int top = listTop + listHeight + 120;
    // The right pair is placed from the list's right edge, so any rounding of w shows up in the
    // middle gap and both outer edges stay aligned.
    const int closeLeft = listLeft + listWidth - w;
    const int pauseLeft = closeLeft - 120 - w;
    const int copyLeft = 120 + 120 + w;
    l.buttons = {QRect(120, top, w, buttonHeightTwips), QRect(copyLeft, top, w, buttonHeightTwips),
                 QRect(pauseLeft, top, w, buttonHeightTwips), QRect(closeLeft, top, w, buttonHeightTwips)};
    return l;
}

ConsoleWindow::ConsoleWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName("frmConsole");
    setWindowTitle("  SRN Console");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose); // the close box unloads the window and its lines
    setMinimumSize(300, 200);
    m_list = new QListWidget(this);
    m_list->setObjectName("lstConsole");
    m_list->setAccessibleDescription("lstConsole");
    m_list->setStyleSheet("QListWidget { background: black; color: rgb(0, 192, 0); }");
    QFont f("Arial");
    f.setPointSize(12);
    m_list->setFont(f);
    // Mouse presses over the list go to its viewport, not to the list or this window, so the
    // filter has to sit there for dragging to work.
    m_list->viewport()->installEventFilter(this);
    const char* names[] = {"btClear", "btCopy", "ckPause", "btClose"};
    const char* captions[] = {"Clear", "Copy", "Pause", "Close"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(names[i]);
        m_buttons[i]->setAccessibleDescription(names[i]);
    }
    m_buttons[2]->setCheckable(true);
    connect(m_buttons[0], &QPushButton::clicked, this, &ConsoleWindow::clear);
    connect(m_buttons[1], &QPushButton::clicked, this, &ConsoleWindow::copyToClipboard);
    connect(m_buttons[3], &QPushButton::clicked, this, &QWidget::hide);
    installEventFilter(this);
    ui::setAboveOwnerOnly(this); // over the main window, never over the dialogs or other programs
    resize(px(6000), px(3000));
}

ConsoleWindow::~ConsoleWindow() {
    m_consoleOpen = false; // Unload; the widget's own teardown, which follows, finds the console closed
}

void ConsoleWindow::append(const QString& text, bool clearFirst) {
    // While paused, the text is dropped for good and a requested clear is skipped as well.
    if (paused())
        return;
    if (clearFirst)
        m_list->clear();
    // Only the pair \r\n splits lines; a lone \n stays inside one item.
    const QStringList pieces = text.split("\r\n");
    if (pieces.size() <= 1)
        m_list->addItem(text);
    else
        m_list->addItems(pieces);
    // Making the last row current also selects it; clearing the selection afterwards removes the
    // highlight.
    m_list->setCurrentRow(m_list->count() - 1);
    m_list->scrollToBottom();
    m_list->clearSelection();
}

QStringList ConsoleWindow::lines() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

bool ConsoleWindow::paused() const {
    return m_buttons[2]->isChecked();
}
void ConsoleWindow::setPaused(bool p) {
    m_buttons[2]->setChecked(p);
}

void ConsoleWindow::copyToClipboard() const {
    if (m_list->count() == 0)
        return;
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(lines().join("\r\n"));
}

void ConsoleWindow::clear() {
    m_list->clear();
}

void ConsoleWindow::resizeEvent(QResizeEvent*) {
    const double tpp = ui::TwipsPerPixel();
    const ConsoleLayout l = consoleLayout(static_cast<int>(std::lround(width() * tpp)),
                                          static_cast<int>(std::lround(height() * tpp)));
    m_list->setGeometry(pxRect(l.list));
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setGeometry(pxRect(l.buttons[i]));
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
    // A left press on the window or on the list moves the window with the mouse.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // buttons() holds every pressed button, so a left press with another button down does not
        // start a move. The event is then passed on, so the list still receives the press.
        if (me->buttons() == Qt::LeftButton && (watched == this || watched == m_list->viewport()))
            startMove();
    }
    return QWidget::eventFilter(watched, event);
}

void ConsoleWindow::startMove() {
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

void Console(const std::string& text, int16_t clear) {
    try {
        QPointer<ConsoleWindow>& console = runConsole();
        if (!console)
            console = new ConsoleWindow();
        // Only -1 clears first; 1 or another nonzero value just appends.
        console->append(QString::fromStdString(text), clear == -1);
    } catch (...) {
        // the console ignores its errors
    }
}

void ShowConsole(QWidget* owner) {
    try {
        QPointer<ConsoleWindow>& console = runConsole();
        if (!console)
            console = new ConsoleWindow();
        if (owner && console->parentWidget() != owner) {
            // Without the flags, setParent would turn the tool window into a child widget inside
            // its owner. It also hides the window, which is why show comes after.
            console->setParent(owner, console->windowFlags());
            console->move(owner->geometry().center() - console->rect().center());
        }
        console->show();
        console->raise();
        console->m_consoleOpen = true;
    } catch (...) {
    }
}

bool ConsoleOpen() {
    const QPointer<ConsoleWindow>& console = runConsole();
    return console && console->consoleOpen();
}

ConsoleWindow* consoleWindow() {
    return runConsole();
}

void UnloadConsole() {
    QPointer<ConsoleWindow>& console = runConsole();
    // This deletes at once, unlike the close box, whose deletion waits for the event loop; with no
    // console it does nothing.
    delete console.data();
    console = nullptr;
}

} // namespace sr::startup

/*
 * Builds and drives a borderless start-up window laid out in twips, which are turned into pixels
 * where a widget is placed or sized. The window is kept in the caller's StartupWindows: splash()
 * creates it on first use, the setters change its labels and bar, and unloadSplash() destroys it
 * and then tells the registered handler. Calling splash() after the unload makes a new window, so
 * code that only asks whether one exists must use splashLoaded().
 */
#include "core/startup/splash_window.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include "core/startup/program_values.h"
#include "core/startup/startup_windows.h"
#include "platform/ui/twips.h"

namespace sr::startup {
namespace {

int px(double twips) {
    return ui::twipsToPixels(twips);
}

QLabel* makeLabel(QWidget* parent, double left, double top, double w, double h, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setGeometry(px(left), px(top), px(w), px(h));
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f("Arial");
    f.setPointSizeF(9.75);
    f.setBold(true);
    f.setItalic(true);
    l->setFont(f);
    l->setStyleSheet("color: #80FFFF; background: transparent;"); // 0x00FFFF80 in blue-green-red order
    return l;
}

} // namespace

float splashBarTwips(double percent, int barWidthTwips) {
    // The percentage runs from 0 to 100, not 0 to 1: 50 of 4215 twips gives 2107.5.
    return static_cast<float>(percent * 0.01 * barWidthTwips);
}

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName("frmSplash");
    setWindowTitle("Stingrack Novex");
    // A disabled widget receives no mouse or key input, so clicks on the splash do nothing.
    setEnabled(false);
    setFixedSize(px(kSplashWidthTwips), px(kSplashHeightTwips));
    move(px(210), px(1365));
    m_bar = new QFrame(this);
    m_bar->setObjectName("picLoad");
    // The bar starts with no width; setPercent() changes only the width and keeps this height.
    m_bar->setGeometry(px(2400), px(4500), 0, px(135));
    m_bar->setStyleSheet("background: #00FFFF; border: none;"); // back colour 0x00FFFF00
    m_step = makeLabel(this, 2400, 4230, 4215, 255, Qt::AlignHCenter);
    m_step->setObjectName("lblStep");
    m_step->setText("Starting Stingrack Novex");
    m_version = makeLabel(this, 60, 4770, 2415, 255, Qt::AlignLeft);
    m_version->setObjectName("lblVer");
    // Changing a window flag hides a window already on screen, so this is done before the first
    // show().
    if (IsCompiled())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void SplashWindow::setVersionCaption(const QString& text) {
    m_version->setText(text);
}
void SplashWindow::setStage(const QString& text) {
    m_step->setText(text);
}
QString SplashWindow::stage() const {
    return m_step->text();
}

void SplashWindow::setPercent(double percent) {
    m_percent = percent;
    // The twips width is kept as well, so barWidthTwips() does not depend on the rounding to
    // pixels.
    m_barTwips = splashBarTwips(percent);
    m_bar->resize(px(m_barTwips), m_bar->height());
}

void SplashWindow::moveTwips(double left, double top) {
    move(px(left), px(top));
}

void SplashWindow::paintEvent(QPaintEvent*) {
    // The splash picture: a dark studio-blue field with the program's name.
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(8, 20, 48));
    g.setColorAt(1, QColor(20, 60, 110));
    p.fillRect(rect(), g);
    p.setPen(QColor(128, 255, 255));
    QFont title("DejaVu Sans");
    // Text sizes follow the window height by integer division: 337 pixels give a 67-pixel title
    // and an 18-pixel subtitle.
    title.setPixelSize(height() / 5);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, height() / 6, width(), height() / 3), Qt::AlignCenter, "Stingrack");
    QFont sub("DejaVu Sans");
    sub.setPixelSize(height() / 18);
    p.setFont(sub);
    p.setPen(QColor(200, 230, 255));
    p.drawText(QRect(0, height() / 2, width(), height() / 8), Qt::AlignCenter, "Jingle player");
}

SplashWindow& splash(StartupWindows& windows) {
    if (!windows.splash)
        windows.splash = new SplashWindow();
    return *windows.splash;
}

bool splashLoaded(const StartupWindows& windows) {
    return !windows.splash.isNull();
}

void unloadSplash(StartupWindows& windows) {
    if (!windows.splash)
        return;
    delete windows.splash.data();
    // Cleared before the handler runs, so splashLoaded() is already false inside it. A repeated
    // unload returns early above and does not tell the handler again.
    windows.splash = nullptr;
    if (SplashUnloadHandler* told = windows.splashUnloaded)
        told->splashUnloaded();
}

} // namespace sr::startup

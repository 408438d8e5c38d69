#pragma once
// frmSplash: the borderless start-up window with the program's picture, its version, the current
// stage and a progress bar. Loaded at its first use, shown by start-up, unloaded at the end of it.
// UI thread only.
#include <QWidget>

class QFrame;
class QLabel;

namespace sr::startup {

inline constexpr int kSplashWidthTwips = 9000;
inline constexpr int kSplashHeightTwips = 5055;
inline constexpr int kSplashBarWidthTwips = 4215;

// The bar's width in twips for a percentage, as a single-precision number (18 % gives 758.7).
float splashBarTwips(double percent, int barWidthTwips = kSplashBarWidthTwips);

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();
    void setVersionCaption(const QString& text); // lblVer
    void setStage(const QString& text);          // lblStep
    void setPercent(double percent);             // SplashPercent, moves picLoad's width
    double percent() const { return m_percent; }
    // Left and top in twips.
    void moveTwips(double left, double top);
    double barWidthTwips() const { return m_barTwips; }
    QString stage() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFrame* m_bar;
    QLabel* m_step;
    QLabel* m_version;
    double m_percent = 0;
    double m_barTwips = 0;
};

struct StartupWindows;

// The splash window kept in `windows` (created, hidden, at its first use) and its unload.
SplashWindow& splash(StartupWindows& windows);
void unloadSplash(StartupWindows& windows);
// True from its first use to its unload.
bool splashLoaded(const StartupWindows& windows);

// Told when the splash unloads (the main window hides its start-up cover then).
class SplashUnloadHandler {
public:
    virtual ~SplashUnloadHandler() = default;
    virtual void splashUnloaded() = 0;
};
// Kept in the start-up windows (StartupWindows::splashUnloaded).

} // namespace sr::startup

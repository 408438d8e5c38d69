#pragma once
// What the end-to-end tests of the real player share: running outside tools, waiting on them, a
// screenshot of the X display, the captured output as blocks of loudness, and the player itself
// under Xvfb with a window manager and an accessibility bus, its controls found by program name.
#include "tests/support/end_with_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sr::e2e {

inline bool tool(const char* path) {
    return QFileInfo(QString::fromLatin1(path)).isExecutable();
}

inline QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// Whether the program ran and exited with status 0.
inline bool answers(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The pid written in the lock file of X display `display` (":201"); 0 when there is none.
inline qint64 lockHolder(const QString& display) {
    QFile lock("/tmp/.X" + display.mid(1) + "-lock");
    return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
}

// Writes each file of a program folder (palette.ini, sr.ini, ...) whole; false when one cannot be written.
inline bool writeFiles(const QString& folder, const QMap<QString, QByteArray>& files) {
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(folder + "/" + it.key());
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// A sine of `seconds` at `hz` and `volume` (of full scale) written by sox as a 16-bit stereo WAV at 44.1 kHz.
inline void writeTone(const QString& file, int seconds, int hz, double volume) {
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", file, "synth", QString::number(seconds),
                         "sine", QString::number(hz), "vol", QString::number(volume)});
}

// Waits up to `ms` for `done`, checking every 100 ms (an outside process sets the pace).
template <class F> bool waitFor(int ms, F done) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// Whether `still` keeps holding for `ms`: the time a negative check (nothing moved, no second write) gives
// the fault to show, cut short as soon as it does.
template <class F> bool holds(int ms, F still) {
    return !waitFor(ms, [&] { return !still(); });
}

// The whole text of a file the player wrote; empty when it is missing.
inline QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A key's value as the player saved it in an INI file (the first key of that name); empty when the file
// or the key is missing.
inline QString savedValue(const QString& file, const QString& key) {
    for (const QString& line : fileText(file).split('\n')) {
        const QString l = line.trimmed();
        if (l.startsWith(key + "="))
            return l.mid(key.size() + 1);
    }
    return {};
}

// The framebuffer file of each display started here (Xvfb -fbdir), by display name.
inline QMap<QString, QString>& framebuffers() {
    static QMap<QString, QString> files;
    return files;
}

// The X display as it is shown, read from the server's framebuffer file (an XWD image of 24 or 32 bits per
// pixel). Not `xwd -root`: its image is put together from each window's own contents, and it leaves out a
// window that lies wholly inside another window of the same program, which then reads as solid black.
inline QImage screenshot(const QString& display) {
    QFile f(framebuffers().value(display));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    if (d.size() < 100)
        return {};
    const bool msb = qFromBigEndian<quint32>(d.constData() + 4 * 7) != 0; // byte order of the pixels
    auto field = [&](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
    const quint32 header = field(0), width = field(4), height = field(5), bpp = field(11), bpl = field(12),
                  colours = field(19);
    const qsizetype offset = qsizetype(header + colours * 12);
    if ((bpp != 24 && bpp != 32) || d.size() < offset + qsizetype(bpl) * qsizetype(height))
        return {};
    QImage img(int(width), int(height), QImage::Format_RGB32);
    const int step = int(bpp / 8);
    for (quint32 y = 0; y < height; ++y) {
        const uchar* row = reinterpret_cast<const uchar*>(d.constData() + offset + qsizetype(y) * bpl);
        for (quint32 x = 0; x < width; ++x) {
            const uchar* px = row + x * step;
            img.setPixel(int(x), int(y),
                         msb ? qRgb(px[step - 3], px[step - 2], px[step - 1]) : qRgb(px[2], px[1], px[0]));
        }
    }
    return img;
}

inline bool saveScreenshot(const QString& display, const QString& png) {
    const QImage img = screenshot(display);
    if (img.isNull())
        return false;
    QDir().mkpath(QFileInfo(png).path());
    return img.save(png);
}

// How a shown window's area of a screenshot looks: its share of pure black and how many colours it holds.
struct Paint {
    double black = 1;
    int colours = 0;
};
inline Paint paintOf(const QImage& shot, const QRect& area) {
    const QRect r = area.intersected(shot.rect());
    Paint p;
    if (r.isEmpty())
        return p;
    qsizetype black = 0;
    QSet<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = shot.pixel(x, y) & 0xffffff;
            black += c == 0;
            if (seen.size() < 1000)
                seen.insert(c);
        }
    p.black = double(black) / double(r.width() * r.height());
    p.colours = int(seen.size());
    return p;
}

// Where screenshots for review are kept: artefacts/ in the build folder.
inline QString artefact(const QString& name) {
    return QDir(QString::fromLatin1(SR_BIN_DIR) + "/../artefacts").filePath(name);
}

// One control as the accessibility tree shows it.
struct Control {
    QString name; // its caption or value
    QRect screen; // pixels on the screen
    bool showing = false;
};

// One value per block of `ms` of the left channel of a captured output (32-bit float stereo WAV):
// measure(samples, first frame, frame count, rate), the samples interleaved.
template <class Measure> std::vector<double> perBlock(const QString& wav, int ms, Measure measure) {
    QFile f(wav);
    std::vector<double> values;
    if (!f.open(QIODevice::ReadOnly))
        return values;
    const QByteArray d = f.readAll();
    if (d.size() < 44)
        return values;
    const quint32 rate = qFromLittleEndian<quint32>(d.constData() + 24);
    const auto* s = reinterpret_cast<const float*>(d.constData() + 44);
    const qsizetype frames = (d.size() - 44) / 8;
    const qsizetype block = qsizetype(rate) * ms / 1000;
    for (qsizetype at = 0; block > 0 && at + block <= frames; at += block)
        values.push_back(measure(s, at, block, double(rate)));
    return values;
}

// The peak of the left channel in blocks of `ms`, from a captured output.
inline std::vector<double> blockPeaks(const QString& wav, int ms) {
    return perBlock(wav, ms, [](const float* s, qsizetype at, qsizetype n, double) {
        double peak = 0;
        for (qsizetype i = at; i < at + n; ++i)
            peak = std::max(peak, double(std::fabs(s[2 * i])));
        return peak;
    });
}

// The amplitude of the tone at `hz` in the left channel in blocks of `ms`, from a captured output.
inline std::vector<double> toneBlocks(const QString& wav, int ms, double hz) {
    return perBlock(wav, ms, [hz](const float* s, qsizetype at, qsizetype n, double rate) {
        std::complex<double> sum;
        for (qsizetype i = at; i < at + n; ++i)
            sum += double(s[2 * i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / rate);
        return 2 * std::abs(sum) / double(n);
    });
}

// The sounding stretches of a list of block peaks: their peaks, in order.
inline std::vector<double> soundingStretches(const std::vector<double>& peaks, double threshold = 0.02) {
    std::vector<double> out;
    bool in = false;
    for (double p : peaks) {
        if (p >= threshold) {
            if (!in)
                out.push_back(0);
            out.back() = std::max(out.back(), p);
        }
        in = p >= threshold;
    }
    return out;
}

// The player's captured output so far (the file being written, or the finished one): the sounding 50 ms
// blocks, the separate sounding stretches and how long the silence at its end lasts. Counted in rendered
// audio, not in wall time, which a loaded machine stretches.
struct Sound {
    int stretches = 0, soundingMs = 0, silentTailMs = 0;
};
// A process's resident memory in MiB; -1 when it cannot be read.
inline double residentMiB(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The player's capture file: the one being written, else the one finished last (a folder the player ran
// in before holds that run's too); empty when there is none.
inline QString capturedFile(const QString& folder) {
    const QDir cap(folder + "/cap");
    QStringList files = cap.entryList({"*.wav.part"}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        files = cap.entryList({"*.wav"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : cap.filePath(files.front());
}
inline Sound capturedSound(const QString& folder) {
    const QString file = capturedFile(folder);
    Sound s;
    if (file.isEmpty())
        return s;
    const std::vector<double> peaks = blockPeaks(file, 50);
    s.stretches = int(soundingStretches(peaks).size());
    for (double p : peaks)
        s.soundingMs += p >= 0.02 ? 50 : 0;
    for (auto it = peaks.rbegin(); it != peaks.rend() && *it < 0.02; ++it)
        s.silentTailMs += 50;
    return s;
}

// The player started from a program folder of its own under Xvfb, with openbox and a session bus
// whose accessibility bus publishes its controls.
class Player {
public:
    static bool available() {
        return tool("/usr/bin/Xvfb") && tool("/usr/bin/xdotool") && tool("/usr/bin/dbus-daemon") &&
               tool("/usr/libexec/at-spi-bus-launcher") &&
               run("/usr/bin/python3", {"-c", "import gi; gi.require_version('Atspi', '2.0')"}).isEmpty();
    }

    // Copies the player and what lies beside it into `folder`.
    static bool prepare(const QString& folder) {
        QDir bin(QString::fromLatin1(SR_BIN_DIR));
        for (const QFileInfo& f : bin.entryInfoList(QDir::Files))
            if (!QFile::copy(f.filePath(), folder + "/" + f.fileName()))
                return false;
        QDir().mkpath(folder + "/Fonts");
        for (const QFileInfo& f : QDir(bin.filePath("Fonts")).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), folder + "/Fonts/" + f.fileName());
        return QFile::setPermissions(folder + "/Stingrack",
                                     QFile::permissions(folder + "/Stingrack") | QFileDevice::ExeOwner);
    }

    ~Player() { stop(); }

    // A display of its own for the player, without the window manager or anything else of start().
    // Xvfb runs with -noreset: by default it resets whenever its last client leaves, and refuses the
    // connections that come during the reset, so a short-lived xdotool or xprop ending just as the player
    // connected left the player with "could not connect to display".
    bool startDisplay(const QString& folder) {
        // A server that finds its number taken ends at once, and the next is tried.
        m_display.clear();
        for (int n = 200 + getpid() % 500, tries = 0; m_display.isEmpty() && tries < 20; ++n, ++tries) {
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            const QString candidate = ":" + QString::number(n);
            // The framebuffer in a file for the screenshots; no pointer drawn into it.
            const QString fb = folder + "/fb" + candidate.mid(1);
            QDir().mkpath(fb);
            sr::test::EndWithTest(m_xvfb);
            m_xvfb.start("/usr/bin/Xvfb", {candidate, "-screen", "0", m_screen, "-nolisten", "tcp",
                                           "-noreset", "-fbdir", fb, "-nocursor"});
            if (!m_xvfb.waitForStarted())
                return false;
            // Ours once its lock names our server and it answers: a server that lost the number to another
            // ends, and the other's socket must not count.
            const bool up = waitFor(10000, [&] {
                return m_xvfb.state() != QProcess::Running ||
                       (lockHolder(candidate) == m_xvfb.processId() &&
                        answers("/usr/bin/xdpyinfo", {"-display", candidate}));
            });
            if (up && m_xvfb.state() == QProcess::Running) {
                m_display = candidate;
                framebuffers().insert(candidate, fb + "/Xvfb_screen0");
            } else
                m_xvfb.waitForFinished(2000);
        }
        if (m_display.isEmpty())
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DISPLAY", m_display);
        return true;
    }

    // `extra` adds to the player's environment (STINGRACK_AUDIO_NO_HARDWARE and the like).
    bool start(const QString& folder, const QMap<QString, QString>& extra = {}) {
        if (!startDisplay(folder))
            return false;
        // A runtime folder of its own: the accessibility bus puts its socket there, not in a place that
        // another test's bus would take over.
        const QString runtime = folder + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env.insert("XDG_RUNTIME_DIR", runtime);
        m_dbus.setProcessEnvironment(m_env);
        sr::test::EndWithTest(m_dbus);
        m_dbus.start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_dbus.waitForStarted())
            return false;
        while (!m_dbus.canReadLine())
            if (!m_dbus.waitForReadyRead(5000))
                return false;
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(m_dbus.readLine()).trimmed());
        if (tool("/usr/bin/openbox")) {
            m_wm.setProcessEnvironment(m_env);
            sr::test::EndWithTest(m_wm);
            m_wm.start("/usr/bin/openbox", {});
            // Windows mapped before it manages the screen would get no frame and no focus.
            waitFor(10000, [&] {
                return m_wm.state() != QProcess::Running ||
                       run("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, m_env)
                           .contains("window id");
            });
        }
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_env.insert("STINGRACK_AUDIO_CAPTURE", folder + "/cap");
        m_env.insert("JACK_NO_START_SERVER", "1");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m_env.insert(it.key(), it.value());
        QDir().mkpath(folder + "/cap");
        for (auto it = m_extraEnv.cbegin(); it != m_extraEnv.cend(); ++it)
            m_env.insert(it.key(), it.value());
        m_app.setProcessEnvironment(m_env);
        m_app.setWorkingDirectory(folder);
        // Into files, never a pipe: nothing here reads a pipe while the player runs, so a chatty player
        // would block once it filled, and a start that never shows needs what it said.
        m_outFile = folder + "/player-stdout.log";
        m_errFile = folder + "/player-stderr.log";
        m_app.setStandardOutputFile(m_outFile, QIODevice::Append);
        m_app.setStandardErrorFile(m_errFile, QIODevice::Append);
        sr::test::EndWithTest(m_app);
        m_app.start(folder + "/Stingrack", {});
        if (!m_app.waitForStarted())
            return false;
        if (!m_waitForMain)
            return true;
        const qint64 pid = m_app.processId();
        bool windowSeen = false;
        const bool shown =
            waitFor(20000,
                    [&] {
                        if (m_app.state() == QProcess::NotRunning)
                            return true;
                        m_window = run("/usr/bin/xdotool",
                                       {"search", "--onlyvisible", "--name", "^Stingrack$"}, m_env)
                                       .trimmed();
                        windowSeen = windowSeen || (!m_window.isEmpty() && !m_window.contains("Error"));
                        return !m_window.isEmpty() && !m_window.contains("Error") &&
                               centre("description", "btExit");
                    }) &&
            m_app.state() == QProcess::Running;
        if (!shown) {
            tellStartFailure(pid, windowSeen);
            return false;
        }
        if (m_activate)
            run("/usr/bin/xdotool", {"windowactivate", "--sync", m_window.section('\n', 0, 0)}, m_env);
        return true;
    }

    // What the player wrote to its standard error and output (all its starts from this object).
    QString errorOutput() const { return fileText(m_errFile); }
    QString standardOutput() const { return fileText(m_outFile); }

    // Where a shown control's centre is on the screen; `key` "description" (program name) or "name";
    // `window` (part of a title) keeps the search inside that window.
    std::optional<QPoint> centre(const QString& key, const QString& value, const QString& window = {}) const {
        QString out;
        if (!query("centre", key, value, out, window))
            return std::nullopt;
        const QStringList xy = out.split(' ');
        if (xy.size() != 2)
            return std::nullopt;
        return QPoint(xy[0].toInt(), xy[1].toInt());
    }
    // Where a shown control lies on the screen.
    std::optional<QRect> area(const QString& key, const QString& value) const {
        return rectQuery("extents", key, value);
    }
    // Where the window holding a shown control lies on the screen.
    std::optional<QRect> windowOf(const QString& key, const QString& value) const {
        return rectQuery("window", key, value);
    }
    // Where a shown window of the player other than its main window lies, found through X: a menu is no
    // part of the accessibility tree.
    std::optional<QRect> otherWindow() const {
        const QString ids =
            run("/usr/bin/xdotool", {"search", "--onlyvisible", "--pid", QString::number(m_app.processId())},
                m_env);
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            if (id.trimmed() == window())
                continue;
            QMap<QString, int> g;
            const QString out =
                run("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id.trimmed()}, m_env);
            for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
                g.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
            if (g.value("WIDTH") > 20 && g.value("HEIGHT") > 20)
                return QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT"));
        }
        return std::nullopt;
    }
    QString text(const QString& description) const { return textBy("description", description); }
    // Whether a shown box is ticked; none when no such box shows.
    std::optional<bool> checked(const QString& description) const {
        QString out;
        if (!query("checked", "description", description, out))
            return std::nullopt;
        return out.trimmed() == "1";
    }
    // The text in the editor that holds the keyboard focus in the window whose title contains `window`;
    // none when no editor there has it.
    std::optional<QString> focusedText(const QString& window) const {
        QString out;
        if (!query("focused", "text", "-", out, window))
            return std::nullopt;
        return out.chopped(out.endsWith('\n') ? 1 : 0);
    }
    // The caption of a shown control found by `key` ("description", "name" or "namepart").
    QString textBy(const QString& key, const QString& value) const {
        QString out;
        query("text", key, value, out);
        return out.trimmed();
    }
    QStringList selected(const QString& description) const {
        QString out;
        query("selected", "description", description, out);
        return out.split('\n', Qt::SkipEmptyParts);
    }
    // Runs a shown control's own click through the accessibility bus (where it stands on the screen does not
    // matter); false when it has none.
    bool press(const QString& description) const {
        QString out;
        return query("press", "description", description, out);
    }
    // Runs the click of every shown control whose program name starts with `prefix`; how many ran.
    int pressAll(const QString& prefix) const {
        QString out;
        return query("pressall", "description", prefix, out) ? out.trimmed().toInt() : 0;
    }
    // The same by caption (`key` "name") or program name, in `window` (part of a title) when given.
    bool press(const QString& key, const QString& value, const QString& window) const {
        QString out;
        return query("press", key, value, out, window);
    }
    // What a screen reader misses in the shown window that holds the control `description`: one line per
    // fault (a named control published as a bare filler, a button without a name or without a press);
    // {"no such window"} when it is not shown.
    QStringList inaccessible(const QString& description) const {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("/usr/bin/python3",
                {QString::fromLatin1(SR_SOURCE_DIR "/tests/support/e2e/accessible_audit.py"), "Stingrack",
                 description});
        p.waitForFinished(60000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {"no such window"};
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // What a screen reader could not make sense of in every shown window: one line per interactive control
    // without a name, a name that is a program name, a boxed text read in pieces, or one name on different
    // controls; {"no window"} when none is shown.
    QStringList namingFaults() const {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("/usr/bin/python3",
                {QString::fromLatin1(SR_SOURCE_DIR "/tests/support/e2e/accessible_names.py"), "Stingrack"});
        p.waitForFinished(60000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {"no window"};
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // The states a screen reader reads on the shown control found by `key` ("pressed", "checked" ...).
    QStringList states(const QString& key, const QString& value) const {
        QString out;
        query("states", key, value, out);
        return out.split('\n', Qt::SkipEmptyParts);
    }
    // The value of the shown control found by `key` (a slider's position, a playing button's seconds left);
    // none when it offers no value.
    std::optional<double> value(const QString& key, const QString& value) const {
        QString out;
        if (!query("value", key, value, out))
            return std::nullopt;
        return out.trimmed().toDouble();
    }
    // The text an entry found by `key` ("description" or "name") holds.
    QString content(const QString& key, const QString& value) const {
        QString out;
        return query("content", key, value, out) ? out.trimmed() : QString();
    }
    // Replaces an entry's text through the bus, as a screen reader's edit does.
    bool setText(const QString& key, const QString& value, const QString& text) const {
        QString out;
        return query("settext", key, value, out, {}, text);
    }
    // Sets a slider's value through the bus, as a screen reader's value change does.
    bool setValue(const QString& key, const QString& value, double number) const {
        QString out;
        return query("setvalue", key, value, out, {}, QString::number(number));
    }
    // The program name of the control that has the keyboard focus; empty when none has.
    QString focused() const {
        QString out;
        return query("focused", "description", "-", out) ? out.trimmed() : QString();
    }
    // The control that has the keyboard focus in the window whose title contains `window`, with where it
    // lies on the screen; none when none has it.
    std::optional<std::pair<QString, QRect>> focusedControl(const QString& window) const {
        QString out;
        if (!query("focused", "extents", "-", out, window))
            return std::nullopt;
        const QStringList lines = out.trimmed().split('\n');
        const QStringList v = lines.value(1).split(' ');
        if (v.size() != 4)
            return std::nullopt;
        return std::pair{lines[0], QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt())};
    }
    // The names of a shown control's children (the lines of a list).
    QStringList children(const QString& description) const {
        QString out;
        query("children", "description", description, out);
        return out.split('\n', Qt::SkipEmptyParts);
    }
    bool showing(const QString& description) const { return showing("description", description); }
    bool showing(const QString& key, const QString& value) const {
        QString out;
        return query("showing", key, value, out) && out.trimmed() == "1";
    }

    // Clicks a control found by program name (or caption), in `window` when given; false when it is not
    // shown.
    bool click(const QString& key, const QString& value, int button = 1, const QString& window = {}) {
        const std::optional<QPoint> at = centre(key, value, window);
        if (!at)
            return false;
        xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click",
                 QString::number(button)});
        return true;
    }
    void xdotool(const QStringList& args) { run("/usr/bin/xdotool", args, m_env); }
    void key(const QString& keysym) { xdotool({"key", keysym}); }
    // Presses a modifier key and keeps it down until the player's modifier poll has seen it (its hint shows
    // on the display): the poll's first look at a new key drops a cut or copy made before it.
    bool holdKey(const QString& keysym) {
        xdotool({"keydown", keysym});
        return waitFor(5000, [&] { return showing("lblDispMessage"); });
    }
    // Clicks a loaded jingle button and waits until the capture in `folder` sounds: the click has been
    // handled, so a key pressed next acts on that button.
    bool clickHeard(const QString& folder, const QString& description) {
        const int before = capturedSound(folder).soundingMs;
        if (!click("description", description))
            return false;
        return waitFor(15000, [&] {
            const Sound s = capturedSound(folder);
            return s.soundingMs >= before + 100 && s.silentTailMs == 0;
        });
    }

    // The screen Xvfb offers ("1600x1000x24"); set before start.
    void setScreen(const QString& screen) { m_screen = screen; }
    // Whether start() activates the main window once it shows (as a user's click would); set before start.
    void setActivateOnStart(bool on) { m_activate = on; }
    // Whether start() waits for the main window (off: a start that ends in a message box); set before start.
    void setWaitForMainWindow(bool on) { m_waitForMain = on; }
    // An environment variable for the player (a peer's server name); set before start.
    void setEnv(const QString& name, const QString& value) { m_extraEnv.insert(name, value); }

    // Every control with its program name, with its place on the screen, read from the accessibility tree.
    QMap<QString, Control> controls() const {
        QMap<QString, Control> out;
        const QString script = QString::fromLatin1(SR_SOURCE_DIR) + "/tests/support/e2e/accessible_tree.py";
        const QString lines = run("/usr/bin/python3", {script, "Stingrack"}, m_env);
        for (const QString& line : lines.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            const QString desc = o.value("desc").toString();
            if (desc.isEmpty() || out.contains(desc))
                continue;
            Control c;
            c.name = o.value("name").toString();
            c.showing = o.value("showing").toBool();
            const QJsonArray e = o.value("ext").toArray();
            if (e.size() == 4)
                c.screen = QRect(e[0].toInt(), e[1].toInt(), e[2].toInt(), e[3].toInt());
            out.insert(desc, c);
        }
        if (out.isEmpty())
            m_lastTreeOutput = lines;
        return out;
    }
    // The controls once all of `names` are there (a read while the window lays itself out can come back
    // short); empty after `ms` without them.
    QMap<QString, Control> controlsWith(const QStringList& names, int ms = 15000) const {
        QMap<QString, Control> c;
        const bool ok = waitFor(ms, [&] {
            c = controls();
            return std::all_of(names.begin(), names.end(), [&](const QString& n) { return c.contains(n); });
        });
        if (!ok)
            ADD_FAILURE() << "accessibility tree: " << treeOutput();
        return ok ? c : QMap<QString, Control>();
    }
    // What the last read of the tree printed when it found nothing (for failure messages).
    std::string treeOutput() const { return m_lastTreeOutput.left(2000).toStdString(); }
    void click(const Control& c) {
        const QPoint p = c.screen.center();
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }
    // The main window's X id.
    QString window() const { return m_window.section('\n', 0, 0); }
    // Finds the main window's X id again (a change of its frame may give it a new X window).
    QString findWindow() {
        const QString found =
            run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Stingrack$"}, m_env).trimmed();
        if (!found.isEmpty() && !found.contains("Error"))
            m_window = found;
        return window();
    }
    const QProcessEnvironment& env() const { return m_env; }

    const QString& display() const { return m_display; }
    QProcess& app() { return m_app; }
    // The window manager's process, for a test that holds it still (0 when none runs).
    qint64 windowManagerPid() const { return m_wm.processId(); }

    // Ends everything started here, the player last asked to close itself first.
    void stop() {
        if (!m_display.isEmpty())
            framebuffers().remove(m_display);
        for (QProcess* p : {&m_app, &m_wm, &m_dbus, &m_xvfb})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        expectNoCrash();
    }

private:
    // Why a start never showed, on the test's log: whether the player ended and how, whether its window
    // was mapped without its controls reaching the accessibility bus, what it said, and a screenshot.
    void tellStartFailure(qint64 pid, bool windowSeen) {
        std::string how;
        if (m_app.state() == QProcess::NotRunning)
            how = m_app.exitStatus() == QProcess::CrashExit
                      ? "ended by signal " + std::to_string(m_app.exitCode())
                      : "ended with exit code " + std::to_string(m_app.exitCode());
        else
            how = windowSeen ? "running; its window was mapped but btExit never reached the accessibility bus"
                             : "running; no main window was mapped";
        QString said = errorOutput() + standardOutput();
        if (said.size() > 4000)
            said = "..." + said.right(4000);
        const QString shot = artefact("start_never_showed_" + QString::number(pid) + ".png");
        const bool saved = !m_display.isEmpty() && saveScreenshot(m_display, shot);
        std::cerr << "The player's start never showed: " << how << ".\nIt said:\n"
                  << said.toStdString() << (saved ? "\nScreenshot: " + shot.toStdString() : std::string())
                  << std::endl;
    }

    // A player that ended by a fault signal fails the test, whatever the test checked before: a crash at
    // exit loses what the exit saves. On Linux QProcess gives the signal as the exit code of a crash.
    void expectNoCrash() {
        if (m_app.state() != QProcess::NotRunning || m_app.exitStatus() != QProcess::CrashExit)
            return;
        const int sig = m_app.exitCode();
        if (sig == SIGSEGV || sig == SIGBUS || sig == SIGABRT || sig == SIGFPE || sig == SIGILL)
            ADD_FAILURE() << "the player crashed with signal " << sig << " (" << strsignal(sig) << ")";
    }

    std::optional<QRect> rectQuery(const char* what, const QString& key, const QString& value) const {
        QString out;
        if (!query(what, key, value, out))
            return std::nullopt;
        const QStringList v = out.trimmed().split(' ');
        if (v.size() != 4)
            return std::nullopt;
        return QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    }
    bool query(const char* what, const QString& key, const QString& value, QString& out,
               const QString& window = {}, const QString& argument = {}) const {
        QProcess p;
        p.setProcessEnvironment(m_env);
        QStringList args{QString::fromLatin1(SR_SOURCE_DIR "/tests/support/e2e/find_control.py"), "Stingrack",
                         QString::fromLatin1(what), key, value};
        if (!argument.isNull())
            args << argument;
        if (!window.isEmpty())
            args << window;
        p.start("/usr/bin/python3", args);
        p.waitForFinished(30000);
        out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_display, m_window, m_screen = QStringLiteral("1280x800x24");
    QMap<QString, QString> m_extraEnv;
    mutable QString m_lastTreeOutput;
    bool m_activate = true;
    bool m_waitForMain = true;
    QProcessEnvironment m_env;
    QProcess m_xvfb, m_dbus, m_wm, m_app;
    QString m_outFile, m_errFile;
};

// Space replays the jingle played last and Esc stops it: both heard in the captured output.
inline void expectKeysAlive(Player& player, const QString& folder, const std::string& after) {
    const int before = capturedSound(folder).soundingMs;
    player.key("space");
    EXPECT_TRUE(waitFor(15000,
                        [&] {
                            const Sound s = capturedSound(folder);
                            return s.soundingMs >= before + 300 && s.silentTailMs == 0;
                        }))
        << "Space played nothing after " << after;
    player.key("Escape");
    EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 600; }))
        << "Esc stopped nothing after " << after;
}

// The share of the pixels of `area` that differ between two screenshots.
inline double changed(const QImage& before, const QImage& after, const QRect& area) {
    const QRect r = area.intersected(before.rect()).intersected(after.rect());
    if (r.isEmpty())
        return 0;
    qsizetype n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += before.pixel(x, y) != after.pixel(x, y);
    return double(n) / double(r.width() * r.height());
}

// How many pixels of `area` differ between two screenshots by enough to be seen: a quarter of the range in
// some colour channel (a darker shade of the selection's blue is not).
inline int visiblyChanged(const QImage& before, const QImage& after, const QRect& area) {
    const QRect r = area.intersected(before.rect()).intersected(after.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            n += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b))}) >= 64;
        }
    return n;
}

// Presses Tab in the window whose title contains `window` until the focus comes back to the first control it
// reached or leaves what the window shows (at most `stops` times) and names each control reached that showed
// no visible mark when the focus came to it, and a Tab that did not move the focus. Empty when every one did.
inline QStringList unmarkedFocusStops(Player& player, const QString& window, int stops) {
    QStringList faults;
    QString first, last;
    QImage before = screenshot(player.display());
    for (int i = 0; i < stops; ++i) {
        player.key("Tab");
        std::optional<std::pair<QString, QRect>> now;
        if (!waitFor(10000, [&] {
                now = player.focusedControl(window);
                return now && now->first != last;
            })) {
            if (now)
                faults << "Tab after " + last + " left the focus there";
            break;
        }
        if (now->first == first)
            break;
        if (first.isEmpty())
            first = now->first;
        last = now->first;
        QImage shot;
        // A mark of two pixels round a small box is still some dozens of pixels.
        if (!waitFor(5000, [&] {
                shot = screenshot(player.display());
                return visiblyChanged(before, shot, now->second) >= 24;
            }))
            faults << now->first;
        before = shot;
    }
    return faults;
}

// Waits until two looks at the screen in a row agree: what opened has painted and nothing moves (a clock's
// tick aside, which a second look soon agrees with). The screen it settled on.
inline QImage stillScreen(const Player& player, int ms = 10000) {
    QImage last = screenshot(player.display());
    waitFor(ms, [&] {
        const QImage now = screenshot(player.display());
        const bool still = !now.isNull() && now == last;
        last = now;
        return still;
    });
    return last;
}

// Waits until the window `where` finds shows painted contents: not black, several colours, and (given
// what the screen showed before it opened) partly unlike what lay beneath. Fails with what it saw.
template <class Where>
void expectPainted(const Player& player, const char* what, Where where, const QString& shotName,
                   const QImage& before = {}) {
    std::optional<QRect> area;
    Paint paint;
    double unlike = 1;
    const bool painted = waitFor(10000, [&] {
        area = where();
        if (!area || area->width() < 20 || area->height() < 20)
            return false;
        const QImage now = screenshot(player.display());
        paint = paintOf(now, *area);
        unlike = before.isNull() ? 1 : changed(before, now, *area);
        return paint.black < 0.5 && paint.colours >= 3 && unlike > 0.1;
    });
    saveScreenshot(player.display(), artefact(shotName));
    ASSERT_TRUE(area.has_value()) << "no " << what << " found";
    EXPECT_TRUE(painted) << what << ": " << paint.black * 100 << "% black, " << paint.colours << " colours, "
                         << unlike * 100 << "% changed in " << area->x() << "," << area->y() << " "
                         << area->width() << "x" << area->height();
}

// Gives the keyboard to the shown window whose title matches `title` (as a click on it would), and waits
// until it is the active window: keys sent before then land in the window below. False if it never is.
inline bool activate(Player& player, const QString& title) {
    return waitFor(15000, [&] {
        const QString id = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", title}, player.env())
                               .trimmed()
                               .section('\n', 0, 0);
        if (id.isEmpty() || id.contains("Error"))
            return false;
        player.xdotool({"windowactivate", "--sync", id});
        return run("/usr/bin/xdotool", {"getactivewindow"}, player.env()).trimmed() == id;
    });
}

// Presses `keys` and waits for the focus to move on; the control that then has it ("?role:name" for one a
// screen reader cannot name, empty for none).
inline QString focusStep(Player& player, const QString& keys = QStringLiteral("Tab")) {
    const QString before = player.focused();
    player.key(keys);
    QString now;
    waitFor(3000, [&] { return !(now = player.focused()).isEmpty() && now != before; });
    return now;
}

// Tab steps until `control` has the focus, at most `limit` presses; each step's control in turn. A step
// that lands on a control a screen reader cannot name, or on one that does not show, is added to `faults`.
inline QStringList tabTo(Player& player, const QString& control, QStringList* faults = nullptr,
                         int limit = 40) {
    QStringList walked;
    for (int i = 0; i < limit && !walked.contains(control); ++i) {
        const QString now = focusStep(player);
        walked << now;
        if (!faults)
            continue;
        if (now.isEmpty() || now.startsWith('?'))
            *faults << "unnamed " + now;
        else if (!player.showing(now))
            *faults << now + " not shown";
        else if (player.text(now).trimmed().isEmpty())
            *faults << now + " has no name";
    }
    return walked;
}

// Waits for the file dialog titled `title`, types the path into its name field and accepts it.
inline bool answerFileDialog(Player& player, const QString& title, const QString& path) {
    QString id;
    if (!waitFor(15000, [&] {
            id = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"},
                     player.env())
                     .trimmed()
                     .section('\n', 0, 0);
            return !id.isEmpty() && !id.contains("Error");
        }))
        return false;
    // Keys typed before the dialog holds the focus would land elsewhere and leave a part of the path.
    player.xdotool({"windowactivate", "--sync", id});
    if (!waitFor(10000, [&] {
            return run("/usr/bin/xdotool", {"getactivewindow"}, player.env()).trimmed() == id &&
                   player.focusedText(title).has_value();
        }))
        return false;
    player.key("ctrl+a");
    player.xdotool({"type", "--delay", "20", path});
    // Return before the field holds the whole path would accept a part of it.
    if (!waitFor(10000, [&] { return player.focusedText(title) == path; }))
        return false;
    player.key("Return");
    // Accepted: no window of that title shows any more.
    return waitFor(15000, [&] {
        const QString ids =
            run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}, player.env());
        return !ids.contains(QRegularExpression("^[0-9]+$", QRegularExpression::MultilineOption));
    });
}

// What the player asked of the window manager for its shown window whose title matches `title`, read back
// through xprop and xdotool (a window manager may disregard part of it): none when no such window shows.
struct WindowRequest {
    bool tool = false;        // a utility window
    bool minMaxBoxes = false; // its decorations include a minimise or maximise box
    bool fixedSize = false;   // its minimum size is its maximum size
    QRect client;             // where its client area lies on the screen
};
inline std::optional<WindowRequest> windowRequest(const Player& player, const QString& title) {
    const QString id = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", title}, player.env())
                           .trimmed()
                           .section('\n', 0, 0);
    if (id.isEmpty() || id.contains("Error"))
        return std::nullopt;
    WindowRequest r;
    const QString props = run("/usr/bin/xprop", {"-id", id}, player.env());
    r.tool = props.contains("_NET_WM_WINDOW_TYPE_UTILITY");
    // _MOTIF_WM_HINTS = flags, functions, decorations, ...: functions (flag 1) without "all" (1) list what
    // the window allows, minimise 0x8 and maximise 0x10; decorations (flag 2) without "all" each box,
    // minimise 0x20 and maximise 0x40. Neither: the manager's frame with every box.
    const QRegularExpressionMatch motif =
        QRegularExpression(R"(_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (\w+), (\w+), (\w+))").match(props);
    const uint flags = motif.hasMatch() ? motif.captured(1).toUInt(nullptr, 0) : 0;
    const uint functions = motif.hasMatch() ? motif.captured(2).toUInt(nullptr, 0) : 1;
    const uint decorations = motif.hasMatch() ? motif.captured(3).toUInt(nullptr, 0) : 1;
    r.minMaxBoxes = !(((flags & 1) && !(functions & 1) && !(functions & 0x18)) ||
                      ((flags & 2) && !(decorations & 1) && !(decorations & 0x60)));
    const QRegularExpressionMatch minimum =
        QRegularExpression("program specified minimum size: (\\d+ by \\d+)").match(props);
    const QRegularExpressionMatch maximum =
        QRegularExpression("program specified maximum size: (\\d+ by \\d+)").match(props);
    r.fixedSize = minimum.hasMatch() && maximum.hasMatch() && minimum.captured(1) == maximum.captured(1);
    QMap<QString, int> g;
    for (const QString& line : run("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id}, player.env())
                                   .split('\n', Qt::SkipEmptyParts))
        g.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
    r.client = QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT"));
    return r;
}

// What keeps the shown window whose title matches `title` from being a fixed tool window centred over the
// main window, as the player asks for it: a utility window without minimise or maximise box whose size
// cannot change; empty when nothing does. The place is waited for: the window is centred once shown.
inline QStringList fixedToolWindowFaults(const Player& player, const QString& title) {
    std::optional<WindowRequest> w, main;
    auto faults = [&] {
        QStringList out;
        if (!w || !main)
            return QStringList{"no window " + title + " or no main window"};
        if (!w->tool)
            out << "not a tool window";
        if (w->minMaxBoxes)
            out << "minimise or maximise boxes asked for";
        if (!w->fixedSize)
            out << "a size the user can change";
        const QPoint off = w->client.center() - main->client.center();
        if (std::abs(off.x()) > 20 || std::abs(off.y()) > 40)
            out << QString("centred %1,%2 px off the main window's centre").arg(off.x()).arg(off.y());
        return out;
    };
    QStringList found;
    waitFor(10000, [&] {
        w = windowRequest(player, title);
        main = windowRequest(player, "^Stingrack$");
        found = faults();
        return found.isEmpty();
    });
    return found;
}

} // namespace sr::e2e

#pragma once
// The player's own assembly started in-process in a fresh program folder, offscreen on the silent device.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/assembly.h"
#include "app/program_state.h"
#include "app/startup_wiring.h"
#include "core/installed.h"
#include "core/startup/startup_main.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/support/wav_file.h"

namespace sr::testing {

// A 16-bit stereo WAV of a 440 Hz sine at half scale.
inline void writeTone(const QString& path, double seconds) {
    test::WriteToneWav(path.toStdString(), seconds, 440, 0.5);
}

inline void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// Handles events for `ms`, or until `done` holds.
template <class F> bool pumpUntil(int ms, F done) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        QThread::msleep(5);
    }
    return done();
}

// The assembly startPlayer built last; never destroyed, as the player's own is not.
inline app::Assembly* assembled = nullptr;

// The settings dialog's links `player` bound (the assembly keeps the dialog's state and hands it).
inline settings::SettingsLinks& settingsLinksOf(app::Assembly& player) {
    return Installed(app::ProgramDialogState(player).links);
}

// Copies what lies beside the player into `folder`, writes sr.ini and palette.ini, assembles the player
// and runs its start-up. The application object must exist. `leaveOut`: a state object the assembly
// leaves out.
inline startup::StartResult startPlayer(QTemporaryDir& folder, const QByteArray& srIni,
                                        const QByteArray& palette, std::string_view leaveOut = {}) {
    const QString bin = QStringLiteral(SR_BIN_DIR);
    QFile::copy(bin + "/libsraudio.so", folder.filePath("libsraudio.so"));
    QFile::copy(bin + "/language_original.ini", folder.filePath("language_original.ini"));
    QDir().mkpath(folder.filePath("Fonts"));
    for (const QString& f : QDir(bin + "/Fonts").entryList(QDir::Files))
        QFile::copy(bin + "/Fonts/" + f, folder.filePath("Fonts/" + f));
    writeText(folder.filePath("sr.ini"), "[Settings]\r\n" + srIni);
    writeText(folder.filePath("palette.ini"), palette);
    assembled = new app::Assembly;
    app::AssemblePlayer(*assembled, leaveOut);
    const startup::StartResult r =
        startup::Main(app::StartupHooksOf(*assembled), app::ProgramSettings(*assembled),
                      app::ProgramRunState(*assembled), {}, folder.path().toStdString());
    pumpUntil(1500, [] { return false; }); // the palette opens after the window shows
    return r;
}

} // namespace sr::testing

/*
 * Hands URLs, documents and programs to the desktop, or only notes them down while the recorder is
 * on. One recorder, created on first use, is shared by the three launch calls and by
 * ShellRecorder. Each launch call looks at it first and, when it is on, reports success without
 * touching the desktop.
 */
#include "platform/ui/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace sr::ui {

namespace {
struct Recorder {
    bool enabled = false;
    std::vector<ShellRequest> requests;
};
Recorder& recorder() {
    static Recorder r;
    return r;
}
} // namespace

bool Shell::OpenUrl(const QString& url) {
    if (recorder().enabled) {
        recorder().requests.push_back({ShellRequest::Url, url, {}, false});
        return true;
    }
    const QUrl u(url, QUrl::StrictMode);
    // A bare "readme.txt" parses as a valid relative URL, so the missing scheme is tested as well.
    if (!u.isValid() || u.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(u);
}

bool Shell::OpenDocument(const QString& path) {
    if (recorder().enabled) {
        recorder().requests.push_back({ShellRequest::Document, path, {}, false});
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool Shell::StartProgram(const QString& program, const QStringList& args, bool minimised,
                         const QString& workingDir) {
    if (recorder().enabled) {
        recorder().requests.push_back({ShellRequest::Program, program, args, minimised});
        return true;
    }
    // Minimised has no meaning for a program started on Linux; the program decides its own window.
    return QProcess::startDetached(program, args, workingDir);
}

void ShellRecorder::enable() {
    recorder().enabled = true;
}
void ShellRecorder::disable() {
    // A fresh Recorder turns recording off and drops the kept requests together; a reference from
    // requests() then sees an empty list.
    recorder() = Recorder{};
}
bool ShellRecorder::enabled() {
    return recorder().enabled;
}
const std::vector<ShellRequest>& ShellRecorder::requests() {
    return recorder().requests;
}
void ShellRecorder::clear() {
    recorder().requests.clear();
}

} // namespace sr::ui

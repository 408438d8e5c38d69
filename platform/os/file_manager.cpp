/*
 * Asks the desktop's file manager over the session bus to select a file, and falls back to opening
 * its folder. The fallback is taken at once when the service is absent, or later when the
 * asynchronous call reports an error. A recorder set by a test replaces both ways.
 */
#include "platform/os/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>
#include <atomic>

#include "platform/os/shell_open.h"

namespace sr::os {
namespace {

std::atomic<testing::ShowInFileManagerRecorder> g_recorder{nullptr};

constexpr const char* kService = "org.freedesktop.FileManager1";

void openFolder(const QString& file) {
    ShellOpenTarget(QFileInfo(file).absolutePath().toStdString());
}

} // namespace

void ShowInFileManager(const std::string& file) {
    if (auto r = g_recorder.load(std::memory_order_acquire)) {
        r(file);
        return;
    }
    const QString path = QString::fromStdString(file);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // A reply that takes over 5000 ms counts as an error and so opens the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openFolder(path);
        // The watcher has no parent and is still emitting its signal, so it is deleted later from
        // the event loop.
        w->deleteLater();
    });
}

namespace testing {
void SetShowInFileManagerRecorder(ShowInFileManagerRecorder recorder) {
    g_recorder.store(recorder, std::memory_order_release);
}
} // namespace testing

} // namespace sr::os

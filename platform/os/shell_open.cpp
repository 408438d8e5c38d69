/*
 * Hands a path or address to the desktop's default opener, or to a test's recorder, which counts
 * as success.
 */
#include "platform/os/shell_open.h"

#include <QDesktopServices>
#include <QUrl>
#include <atomic>

namespace sr::os {
namespace {
std::atomic<testing::ShellOpenRecorder> g_recorder{nullptr};
}

bool ShellOpenTarget(const std::string& target) {
    if (auto r = g_recorder.load(std::memory_order_acquire)) {
        r(target);
        return true;
    }
    const QString t = QString::fromStdString(target);
    QUrl url = (t.startsWith('/') || !t.contains("://")) ? QUrl::fromLocalFile(t) : QUrl(t);
    return QDesktopServices::openUrl(url);
}

namespace testing {
void SetShellOpenRecorder(ShellOpenRecorder recorder) {
    g_recorder.store(recorder, std::memory_order_release);
}
} // namespace testing

} // namespace sr::os

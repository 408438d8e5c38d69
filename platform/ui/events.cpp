/*
 * Passes errors that escaped an event handler to one replaceable function, and pumps waiting
 * events on request.
 */
#include "platform/ui/events.h"

#include "platform/ui/event.h"

#include <QCoreApplication>
#include <QEvent>

namespace sr::ui {

namespace {
// The static is built on the first call, so it exists whatever the order of static initialisation.
std::function<void(const QString&)>& errorHandler() {
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

void setUnhandledEventErrorHandler(std::function<void(const QString& what)> handler) {
    errorHandler() = std::move(handler);
}

void reportUnhandledEventError(const char* what) noexcept {
    // The function is noexcept, so an exception from the installed handler would end the program;
    // it is swallowed here instead.
    try {
        const QString text = QString::fromUtf8(what ? what : "");
        if (errorHandler())
            errorHandler()(text);
        else
            qWarning("Unhandled error in an event handler: %s", qUtf8Printable(text));
    } catch (...) {
    }
}

int DoEvents() {
    if (!QCoreApplication::instance())
        return 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

} // namespace sr::ui

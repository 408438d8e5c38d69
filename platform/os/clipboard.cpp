/*
 * Passes UTF-8 text to and from Qt's clipboard, once a GUI application is known to exist.
 */
#include "platform/os/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sr::os {

bool SetClipboardText(const std::string& text) {
    // The cast gives null both without an application and with a plain QCoreApplication, which has
    // no clipboard.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    cb->clear();
    cb->setText(QString::fromStdString(text));
    return true;
}

std::string ClipboardText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QClipboard* cb = QGuiApplication::clipboard();
    return cb ? cb->text().toStdString() : std::string();
}

} // namespace sr::os

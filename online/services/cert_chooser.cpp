/*
 * Builds a callback that shows certificate descriptions in a modal list and returns the picked
 * index, or -1.
 */
#include "online/services/cert_chooser.h"

#include <QInputDialog>
#include <QPointer>

namespace sr::online {

CertificateChooser ListDialogCertificateChooser(QWidget* owner) {
    // Becomes null when the owner is destroyed, so a later call opens the dialog without a parent.
    QPointer<QWidget> guard(owner);
    return [guard](const QStringList& descriptions) {
        if (descriptions.isEmpty())
            return -1;
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(guard.data(), QStringLiteral("Certificate"),
                                  QStringLiteral("Choose a certificate:"), descriptions, 0, false, &ok);
        return ok ? static_cast<int>(descriptions.indexOf(chosen)) : -1;
    };
}

} // namespace sr::online

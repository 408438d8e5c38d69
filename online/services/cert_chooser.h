#pragma once
// The host's choice of a certificate from the certificate store: a list dialog owned by a window, offering
// the matching certificates that have a private key (subject and thumbprint), the first one selected.
#include "online/pki/cert_store.h"

class QWidget;

namespace sr::online {

// A chooser for cTlsSocket::ImportSystemStoreCertificates; cancelling the dialog chooses none.
CertificateChooser ListDialogCertificateChooser(QWidget* owner);

} // namespace sr::online

// The certificate list dialog: it offers the descriptions it is given, the first selected, and tells the
// chosen one's place, or none when cancelled.
#include "online/services/cert_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the dialog once it is up: picks the item at index (or cancels with -1).
void AnswerDialog(int index, QStringList* offered) {
    QTimer::singleShot(10, [=] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerDialog(index, offered);
            return;
        }
        *offered = dialog->comboBoxItems();
        if (index < 0) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(offered->at(index));
        dialog->accept();
    });
}

TEST(CertChooser, OffersTheCertificatesAndTellsTheChoice) {
    const QStringList descriptions = {"CN=Desk One (AA)", "CN=Desk Two (BB)"};
    const sr::online::CertificateChooser chooser = sr::online::ListDialogCertificateChooser(nullptr);
    struct Case {
        int pick;
        int expected;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-1, -1}}) {
        SCOPED_TRACE(c.pick);
        QStringList offered;
        AnswerDialog(c.pick, &offered);
        EXPECT_EQ(chooser(descriptions), c.expected);
        EXPECT_EQ(offered, descriptions);
    }
    EXPECT_EQ(chooser({}), -1) << "nothing to offer: no dialog";
}

} // namespace

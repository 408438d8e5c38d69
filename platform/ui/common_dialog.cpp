/*
 * Shows the file and colour dialogs through Qt, or answers them from a script without showing
 * anything. Each Show method first checks the script; if it is enabled, the call is recorded and a
 * queued answer taken, otherwise the properties are carried into a Qt dialog. Both routes write
 * the choice back to the properties and share one way of cancelling. The script is a single state
 * for the whole process, shared by all CommonDialog objects.
 */
#include "platform/ui/common_dialog.h"

#include "platform/error/vb_error.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace sr::ui {

namespace {
// The kind decides which field counts: file for File, colour for Colour, neither for Cancel.
struct Answer {
    enum Kind { File, Colour, Cancel } kind;
    QString file;
    OleColor colour = 0;
};
struct Script {
    bool enabled = false;
    std::deque<Answer> answers;
    std::vector<DialogCall> calls;
};
Script& script() {
    static Script s;
    return s;
}

// The next scripted answer, or Cancel.
Answer next(DialogCall call) {
    Script& s = script();
    // Recorded before the queue is looked at, so a call that finds no answer left is listed too.
    s.calls.push_back(std::move(call));
    if (s.answers.empty())
        return Answer{Answer::Cancel, {}, 0};
    Answer a = s.answers.front();
    s.answers.pop_front();
    return a;
}
} // namespace

QStringList qtFileFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Walks description and pattern pairs. "A|*.a|B" splits into three parts: i = 0 makes a
    // filter, and i = 2 has no partner, so the loop ends.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // In Qt's own matching "*.*" would leave out names without a dot.
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        const QString name = parts[i].trimmed(), list = patterns.join(QLatin1Char(' '));
        // A description that already shows its patterns ("Backup (*.zip)") is not given them twice.
        if (name.endsWith(QLatin1Char('(') + list + QLatin1Char(')')))
            out << name;
        else
            out << QStringLiteral("%1 (%2)").arg(name, list);
    }
    return out;
}

// Being the owner's child ties this object's life to the widget m_owner points at.
CommonDialog::CommonDialog(QWidget* owner) : QObject(owner), m_owner(owner) {}

QString CommonDialog::FileTitle() const {
    return QFileInfo(FileName).fileName();
}

// Returns false so that callers can end with its result; with CancelError it throws instead, and
// the properties keep their old values either way.
bool CommonDialog::cancelled() {
    if (CancelError)
        throw VbError(cdlCancel, "Cancel was selected.");
    return false;
}

bool CommonDialog::ShowOpen() {
    if (script().enabled) {
        const Answer a = next({DialogCall::Open, DialogTitle, Filter, InitDir, FileName, Flags, 0});
        // An answer of another kind, such as a queued colour, counts as Cancel and is used up.
        if (a.kind != Answer::File)
            return cancelled();
        FileName = a.file;
        return true;
    }
    QFileDialog d(m_owner ? m_owner->window() : nullptr, DialogTitle, InitDir);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection is tested first and wins when both flags are set.
    d.setFileMode((Flags & cdlOFNAllowMultiselect) ? QFileDialog::ExistingFiles
                  : (Flags & cdlOFNFileMustExist)  ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
    const QStringList filters = qtFileFilters(Filter);
    d.setNameFilters(filters);
    // FilterIndex counts from 1; a value out of range leaves Qt's own choice of filter.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        d.selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.isEmpty())
        d.selectFile(FileName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return cancelled();
    FileName = d.selectedFiles().join(QLatin1Char(' '));
    // Back to counting from 1: the second filter is found at 1 and stored as 2. A filter not in
    // the list gives -1 + 1 = 0, which the range check skips next time.
    FilterIndex = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
    return true;
}

bool CommonDialog::ShowSave() {
    if (script().enabled) {
        const Answer a = next({DialogCall::Save, DialogTitle, Filter, InitDir, FileName, Flags, 0});
        if (a.kind != Answer::File)
            return cancelled();
        FileName = a.file;
        return true;
    }
    QFileDialog d(m_owner ? m_owner->window() : nullptr, DialogTitle, InitDir);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the option is the reverse of the flag.
    d.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & cdlOFNOverwritePrompt));
    const QStringList filters = qtFileFilters(Filter);
    d.setNameFilters(filters);
    // Qt adds this suffix to a chosen name that has none.
    if (!DefaultExt.isEmpty())
        d.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        d.selectFile(FileName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return cancelled();
    FileName = d.selectedFiles().front();
    return true;
}

bool CommonDialog::ShowColor() {
    if (script().enabled) {
        const Answer a = next({DialogCall::Color, DialogTitle, {}, {}, {}, Flags, Color});
        if (a.kind != Answer::Colour)
            return cancelled();
        Color = a.colour;
        return true;
    }
    // Without cdlCCRGBInit the stored Color is ignored and the dialog starts on black.
    const QColor initial = (Flags & cdlCCRGBInit) ? toQColor(Color) : QColor(Qt::black);
    const QColor c = QColorDialog::getColor(initial, m_owner ? m_owner->window() : nullptr, DialogTitle);
    // Qt reports Cancel as an invalid colour.
    if (!c.isValid())
        return cancelled();
    Color = fromQColor(c);
    return true;
}

void DialogScript::enable() {
    // Keeps what is already queued or recorded, so answers may be pushed before enabling.
    script().enabled = true;
}
void DialogScript::disable() {
    // Also discards unused answers and the recorded calls, so read calls() first.
    script() = Script{};
}
bool DialogScript::enabled() {
    return script().enabled;
}
void DialogScript::pushFile(const QString& path) {
    script().answers.push_back({Answer::File, path, 0});
}
void DialogScript::pushColor(OleColor colour) {
    script().answers.push_back({Answer::Colour, {}, colour});
}
void DialogScript::pushCancel() {
    script().answers.push_back({Answer::Cancel, {}, 0});
}
// Refers to the live list: it grows with later dialogs and is emptied by disable().
const std::vector<DialogCall>& DialogScript::calls() {
    return script().calls;
}

} // namespace sr::ui

/*
 * Copies the file paths and the text out of the mime data at construction, so later queries read
 * only the object's own members.
 */
#include "platform/ui/data_object.h"

#include <QUrl>

namespace sr::ui {

DataObject::DataObject(const QMimeData* mime) {
    if (!mime)
        return;
    if (mime->hasUrls()) {
        // Links that are not local files are skipped, so a drag of web links alone leaves the list
        // empty and GetFormat(vbCFFiles) false.
        for (const QUrl& u : mime->urls())
            if (u.isLocalFile())
                m_files << u.toLocalFile();
    }
    if (mime->hasText()) {
        m_text = mime->text();
        m_hasText = true;
    }
}

bool DataObject::GetFormat(int format) const {
    if (format == vbCFFiles)
        return !m_files.isEmpty();
    if (format == vbCFText)
        return m_hasText;
    return false;
}

QString DataObject::GetData(int format) const {
    if (format == vbCFFiles)
        return m_files.join(QStringLiteral("\r\n"));
    // Every format other than vbCFFiles ends here, even one that GetFormat denies.
    return m_text;
}

DataObject DataObject::fromFiles(const QStringList& paths) {
    DataObject d;
    d.m_files = paths;
    return d;
}

DataObject DataObject::fromText(const QString& text) {
    DataObject d;
    d.m_text = text;
    d.m_hasText = true;
    return d;
}

} // namespace sr::ui

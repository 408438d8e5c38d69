#pragma once
// The drag-and-drop data object handed to OLEDragDrop: its formats by the toolkit's numbers
// (1 text, 15 a file list) and its data.
#include <QMimeData>
#include <QStringList>

namespace sr::ui {

inline constexpr int vbCFText = 1;
inline constexpr int vbCFFiles = 15;

inline constexpr int vbDropEffectNone = 0;
inline constexpr int vbDropEffectCopy = 1;
inline constexpr int vbDropEffectMove = 2;

class DataObject {
public:
    DataObject() = default;
    explicit DataObject(const QMimeData* mime);

    bool GetFormat(int format) const;
    QString GetData(int format = vbCFText) const; // text; the file list joined by CR LF
    const QStringList& Files() const { return m_files; }

    // Test seams.
    static DataObject fromFiles(const QStringList& paths);
    static DataObject fromText(const QString& text);

private:
    QStringList m_files;
    QString m_text;
    bool m_hasText = false;
};

} // namespace sr::ui

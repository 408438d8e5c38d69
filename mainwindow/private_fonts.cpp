/*
 * Registers the program's two font files with Qt and has Qt draw two stored face names with
 * installed fonts. Both jobs look through the installed families, and function statics keep
 * repeated calls from doing the work twice.
 */
#include "mainwindow/private_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

namespace sr::mainwindow {
namespace {

bool familyInstalled(const QString& face) {
    for (const QString& f : QFontDatabase::families())
        if (f.compare(face, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Falls back to DejaVu Sans without checking that it is installed.
QString sansFor(const QString& preferred) {
    return familyInstalled(preferred) ? preferred : QStringLiteral("DejaVu Sans");
}

} // namespace

// A file that fails to load is not remembered, so the next call tries it again. The result asks
// for the families, not the loads, so faces installed on the system count too.
bool LoadPrivateFonts(const std::string& programFolder) {
    static QSet<QString> loaded;
    const QDir fonts(QDir(QString::fromStdString(programFolder)).filePath("Fonts"));
    for (const QString& file : {QStringLiteral("SRN.ttf"), QStringLiteral("ROVEViz.ttf")}) {
        const QString path = fonts.filePath(file);
        if (loaded.contains(path))
            continue;
        if (QFontDatabase::addApplicationFont(path) >= 0)
            loaded.insert(path);
    }
    return familyInstalled(kIconFace) && familyInstalled(kDisplayFace);
}

void InstallFontSubstitutes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sansFor(QStringLiteral("DejaVu Sans")));
    QFont::insertSubstitution(QStringLiteral("Arial"), sansFor(QStringLiteral("Liberation Sans")));
}

bool IsStoredFaceWithSubstitute(const QString& face) {
    return face.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
           face.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0;
}

} // namespace sr::mainwindow

/*
 * Maps numeric folder ids to Qt's standard locations and returns only folders that exist, ready
 * for a file name to be appended.
 */
#include "platform/os/special_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace sr::os {

std::string GetSpecialFolder(int csidl) {
    QStandardPaths::StandardLocation where;
    switch (csidl) {
    case 39:
        where = QStandardPaths::PicturesLocation;
        break;
    case 13:
        where = QStandardPaths::MusicLocation;
        break;
    case 14:
        where = QStandardPaths::MoviesLocation;
        break;
    case 16:
        where = QStandardPaths::DesktopLocation;
        break;
    case 5:
        where = QStandardPaths::DocumentsLocation;
        break;
    case 40:
        where = QStandardPaths::HomeLocation;
        break;
    default:
        return {};
    }
    const QString path = QStandardPaths::writableLocation(where);
    if (path.isEmpty() || !QDir(path).exists())
        return {};
    std::string out = QDir::cleanPath(path).toStdString();
    // cleanPath strips a trailing slash except from the root, so "/a/b" becomes "/a/b/" while "/"
    // is not doubled.
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

} // namespace sr::os

#include "core/err_log.h"

#include <QLocale>
#include <QRegularExpression>
#include <cerrno>

#include "core/core_hooks.h"
#include "core/error_trap.h"
#include "core/program_folder.h"
#include "platform/error/vb_error.h"
#include "platform/os/atomic_file.h"

namespace sr {
namespace {

const std::string kCrLf = "\r\n";

// The old contents of a file that may be missing; false when it exists but cannot be read.
bool ReadExisting(const std::string& path, std::string& out, std::string* error, int* code) {
    if (os::ReadFileBytes(path, out, error, code))
        return true;
    if (*code == ENOENT) {
        out.clear();
        return true;
    }
    return false;
}

} // namespace

std::string ShortDateText() {
    return QLocale::system().toString(Now().date(), QLocale::ShortFormat).toStdString();
}

std::string LongTimeText() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // The classic long time has no time zone.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return QLocale::system().toString(Now().time(), format.trimmed()).toStdString();
}

std::string GeneralDateText() {
    return ShortDateText() + " " + LongTimeText();
}

std::string TextFilePath() {
    return InProgramFolder("Error.log");
}

void ErrLog(const std::string& text, const std::string& context, bool force) {
    Trap("ErrLog (core/err_log.cpp)", [&] {
        if (!force && !ErrorLogOn())
            return;
        const std::string path = TextFilePath();
        std::string old, error;
        int code = 0;
        if (!ReadExisting(path, old, &error, &code))
            throw VbError(code == EACCES ? err::kPermissionDenied : err::kPathFileAccess, error);
        std::string line = ShortDateText() + " " + LongTimeText();
        if (!text.empty())
            line += " : " + text;
        line += " : " + context + kCrLf;
        if (!os::WriteFileAtomic(path, line + old + kCrLf, &error, &code))
            throw VbError(code == EACCES || code == EROFS ? err::kPermissionDenied : err::kPathFileAccess,
                          error);
    });
}

bool PrependToFile(const std::string& text, const std::string& filePath) {
    if (text.empty())
        return true;
    try {
        std::string old, error;
        int code = 0;
        if (!ReadExisting(filePath, old, &error, &code))
            return false;
        std::string block =
            GeneralDateText() + " " + text + "End of report" + kCrLf + std::string(65, '=') + kCrLf;
        return os::WriteFileAtomic(filePath, block + old + kCrLf);
    } catch (...) {
        return false;
    }
}

} // namespace sr

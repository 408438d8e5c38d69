/*
 * Checks for, verifies and starts a downloaded update program, and logs a refusal. RunUpdate tests
 * that the program is there, reads its proof file and the key from sr.ini, and spawns the program
 * only when VerifyUpdateFile accepts it. On failure the reason goes out through why, which the
 * caller can hand to LogRefusal.
 */
#include "upgrader/upgrader.h"

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cerrno>

#include "online/services/update_package.h"
#include "platform/ini/profile.h"
#include "platform/os/atomic_file.h"

extern char** environ;

namespace sr::upgrader {

bool UpdatePresent(const std::string& folder) {
    const std::string program = folder + "/" + online::kUpdateProgramName;
    struct stat st {};
    return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LogRefusal(const std::string& folder, const std::string& why) {
    const std::string path = folder + "/Error.log";
    std::string old;
    int code = 0;
    // A log that does not exist yet counts as empty. Any other read error stops here, because the
    // write below replaces the whole file and would lose the old entries.
    if (!os::ReadFileBytes(path, old, nullptr, &code) && code != ENOENT)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = QLocale::system().timeFormat(QLocale::LongFormat);
    // Drops the time zone mark and the spaces around it, as a QTime carries no zone: "HH:mm:ss t"
    // becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    const std::string stamp = QLocale::system().toString(now.date(), QLocale::ShortFormat).toStdString() +
                              " " +
                              QLocale::system().toString(now.time(), timeFormat.trimmed()).toStdString();
    const std::string line = stamp + " : Upgrader : the update was not run: " + why + "\r\n";
    return os::WriteFileAtomic(path, line + old + "\r\n");
}

bool RunUpdate(const std::string& folder, std::string* why) {
    const std::string program = folder + "/" + online::kUpdateProgramName;
    if (!UpdatePresent(folder)) {
        if (why)
            *why = "no update program";
        return false;
    }
    std::ifstream in(folder + "/" + online::kUpdateProofName, std::ios::binary);
    const std::string proofText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key =
        ini::GetPrivateProfileString("Settings", online::kUpdateKeySetting, "", 1024, folder + "/sr.ini");
    if (!online::VerifyUpdateFile(program, online::ParseUpdateProof(proofText), key, why))
        return false;
    // posix_spawn wants a null-terminated array of non-const pointers; the first entry is the
    // program's own path.
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    // Started with the folder as its working folder (Upgrader's own) and not waited for.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        if (why)
            *why = "the update program could not be started";
        return false;
    }
    return true;
}

} // namespace sr::upgrader

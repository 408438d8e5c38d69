/*
 * Each starter settles a path, checks it on disk and gives the program with its argument list to
 * ui::Shell::StartProgram, whose answer it returns; StartUpgrader and RunUserScript also return
 * false when their file check fails.
 */
#include "mainwindow/exit_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/config/run_state.h"
#include "core/err_log.h"
#include "platform/ui/shell.h"

namespace sr::mainwindow {
namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool StartUpgrader(const config::RunState& run) {
    const std::string path = config::inProgramFolder(run, "Upgrader");
    if (!isFile(path))
        return false;
    return ui::Shell::StartProgram(QString::fromStdString(path), {}, true,
                                   QString::fromStdString(run.programFolder));
}

bool PowerOff() {
    const char* systemctl = isFile("/usr/bin/systemctl") ? "/usr/bin/systemctl" : "/bin/systemctl";
    const bool ok = ui::Shell::StartProgram(QString::fromLatin1(systemctl), {QStringLiteral("poweroff")});
    if (!ok)
        ErrLog("The power-off request could not be started", std::string(systemctl) + " poweroff", true);
    return ok;
}

bool ScriptIsSafe(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused here even when its target is
    // a regular file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool RunUserScript(const config::RunState& run) {
    const std::string path = config::inProgramFolder(run, "myscript.bat");
    struct stat st {};
    // The size test follows links and drops nearly empty files: 3 bytes returns false, 4 bytes
    // goes on to the ownership and mode check.
    if (::stat(path.c_str(), &st) != 0 || st.st_size <= 3 || !ScriptIsSafe(path))
        return false;
    return ui::Shell::StartProgram(QStringLiteral("/bin/sh"), {QString::fromStdString(path)}, false,
                                   QString::fromStdString(run.programFolder));
}

} // namespace sr::mainwindow

/*
 * Gives INI tests a folder of their own, raw reading and writing of files in it, and a way to make
 * writes there fail. The INI store is shared by the whole process, so creating the folder object
 * also empties the store. Objects undo their effect when they are destroyed, which makes their
 * order matter: a read-only guard must go before the folder it protects.
 */
#pragma once
// Small helpers for INI tests: a private temporary folder and whole-file access.
#include <QTemporaryDir>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ini/ini_store.h"

namespace sr::testing {

// Create it at the start of a test, before the first INI call, since the constructor drops
// whatever the store holds from earlier files. The folder and its content are deleted with the
// object.
class TempFolder {
public:
    TempFolder() { ini::IniStore::Instance().Clear(); }
    std::string path() const { return m_dir.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }

private:
    QTemporaryDir m_dir;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes a folder refuse new files, also for root (through the immutable flag where the file system has it).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : m_path(std::move(path)) {
        chmod(m_path.c_str(), 0555);
        // For ordinary users the mode bits are enough. Root is not bound by them and needs the
        // flag set below.
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The flags are read first and written back with one bit added, so the others stay as they
        // were. If either call fails, ok() stays false and the folder does not refuse root's
        // files, so a test has to ask before it relies on this.
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_immutable = m_ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
    }
    // The flag must be cleared before the mode is changed, because an immutable folder refuses
    // chmod too. Left in place, it would also keep the temporary folder from being deleted.
    ~ReadOnlyFolder() {
        if (m_immutable) {
            int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                close(fd);
        }
        chmod(m_path.c_str(), 0755);
    }
    bool ok() const { return m_ok; }

private:
    std::string m_path;
    bool m_ok = false, m_immutable = false;
};

} // namespace sr::testing

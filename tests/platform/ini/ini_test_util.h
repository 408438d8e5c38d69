#pragma once
// Small helpers for INI tests: a private temporary folder and whole-file access.
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini/ini_store.h"

namespace sr::testing {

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

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace sr::testing

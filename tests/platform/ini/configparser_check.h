/*
 * Reads one INI file twice into the same nested map, section to key to value, and compares the
 * results. One route goes through the profile calls, the other starts a Python script and reads
 * the JSON it prints. Both sides must deliver the same form of names, so keys from the engine are
 * put in lower case before they are stored.
 */
#pragma once
// Test helper: a second, independent reader (Python's configparser) must find in a file exactly the
// sections, keys and values that our engine finds.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <map>
#include <string>

#include "platform/ini/profile.h"

namespace sr::testing {

using IniView = std::map<std::string, std::map<std::string, std::string>>;

// A section without keys still gets an entry, so it counts in the comparison. Lines without an
// equals sign are left out, and the cut is at the first one: "a=b=c" becomes key "a" with value
// "b=c".
inline IniView ViewThroughEngine(const std::string& path) {
    IniView view;
    for (const std::string& section : ini::GetPrivateProfileSectionNames(path)) {
        auto& keys = view[section];
        for (const std::string& entry : ini::GetPrivateProfileSection(section, path)) {
            auto eq = entry.find('=');
            if (eq == std::string::npos)
                continue;
            // Lower case is made through QString because the names are UTF-8: "CLÉ" must become
            // "clé", which a byte-wise conversion would not do.
            std::string key = QString::fromStdString(entry.substr(0, eq)).toLower().toStdString();
            keys.emplace(key, entry.substr(eq + 1)); // the first line of a key is the one readers use
        }
    }
    return view;
}

// The script must print one JSON object whose members are objects of strings. Output that does not
// parse turns into an empty object, so after a failed run the view is empty and the comparison
// fails too unless the engine found no sections.
inline IniView ViewThroughConfigParser(const std::string& path) {
    QProcess p;
    p.start("/usr/bin/python3", {QString(SR_SOURCE_DIR "/tests/platform/ini/configparser_dump.py"),
                                 QString::fromStdString(path)});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    IniView view;
    QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (auto s = root.begin(); s != root.end(); ++s) {
        auto& keys = view[s.key().toStdString()];
        QJsonObject obj = s.value().toObject();
        for (auto k = obj.begin(); k != obj.end(); ++k)
            keys[k.key().toStdString()] = k.value().toString().toStdString();
    }
    return view;
}

inline void ExpectConfigParserAgrees(const std::string& path) {
    SCOPED_TRACE("configparser cross-check of " + path);
    EXPECT_EQ(ViewThroughEngine(path), ViewThroughConfigParser(path));
}

} // namespace sr::testing

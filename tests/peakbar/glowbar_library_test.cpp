// The library as the player loads it: by file from the program folder, version, class identifier, creation by
// name.
#include "peakbar/glowbar.h"

#include <QFileInfo>
#include <QLibrary>
#include <QWidget>
#include <gtest/gtest.h>

TEST(PeakbarLibrary, LoadsFromTheProgramFolderAndCreatesGlowbarByName) {
    const QString path = QStringLiteral(SR_BIN_DIR "/libpeakbar.so");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QLibrary lib(path);
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    using VersionFn = const char* (*)();
    using CreateFn = QWidget* (*)(const char*, QWidget*);
    auto version = reinterpret_cast<VersionFn>(lib.resolve("peakbar_Version"));
    auto classId = reinterpret_cast<VersionFn>(lib.resolve("peakbar_ClassId"));
    auto create = reinterpret_cast<CreateFn>(lib.resolve("peakbar_CreateControl"));
    ASSERT_TRUE(version && classId && create);
    EXPECT_STREQ(version(), "1.01");
    EXPECT_STREQ(classId(), peakbar::Glowbar::kClassId);
    QWidget host;
    QWidget* w = create("PEAKBAR.Glowbar", &host);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), "peakbar::Glowbar");
    EXPECT_EQ(w->parentWidget(), &host);
    EXPECT_EQ(create("peakbar.Other", &host), nullptr);
    delete w; // freed when its window unloads
}

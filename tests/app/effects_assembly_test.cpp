// The effects editor in the assembled player: after a restore replaced the preset files, the open
// windows' preset lists read them again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/backup_wiring.h"
#include "effects/frm_fx.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"

namespace {

class EffectsAssembly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_effects";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        sr::testing::writeTone(folder->filePath("tone.wav"), 2);
        result = sr::testing::startPlayer(*folder,
                                          "PaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"
                                          "ErrorLog=1\r\nLanguage=English\r\n",
                                          "[Morning]\r\nPath_0=tone.wav\r\n");
    }
    static void TearDownTestSuite() {
        sr::app::DisassemblePlayer();
        delete folder;
    }
    static QStringList presetList() {
        QStringList out;
        for (int i = 0; i < sr::effects::FX().cmbFXpreset->ListCount(); ++i)
            out << sr::effects::FX().cmbFXpreset->List(i);
        return out;
    }
    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline sr::startup::StartResult result{};
};

TEST_F(EffectsAssembly, ARestoredPresetFileIsListedByTheOpenEditor) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    // The start-up loads the editor and fills its list with the four presets of the new file.
    ASSERT_TRUE(sr::effects::FXLoaded());
    EXPECT_EQ(presetList().size(), 4) << presetList().join(",").toStdString();
    sr::testing::writeText(folder->filePath("FXpresets.ini"),
                           "[Zeta]\r\nFXV_0=10\r\n[alpha]\r\nFXV_0=-10\r\n");
    sr::settings::OpenSettings();
    sr::app::restoreReloads().presetsRefresh();
    EXPECT_EQ(presetList(), (QStringList{"alpha", "Zeta"}));
    EXPECT_TRUE(sr::settings::SettLoaded());
}

} // namespace

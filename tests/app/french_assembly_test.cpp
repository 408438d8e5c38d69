// The assembled player's first start under a French locale names the tabs, STOP ALL and Exit in French:
// they exist before the language pass fills the main window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/program_state.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/lv_button.h"
#include "tests/app/player_fixture.h"

namespace {

TEST(FrenchAssembly, TabsStopAllAndExitReadInFrench) {
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    static int argc = 1;
    static char name[] = "test_app_french";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder;
    ASSERT_EQ(sr::testing::startPlayer(folder, "ConfirmExit=0\r\nCheckUpdate=0\r\n", ""),
              sr::startup::StartResult::Running);
    using sr::mainwindow::GridControls;
    auto* stop = GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).btStop;
    auto* exit = GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).btExit;
    auto* tab = GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).ckTab[std::size_t(1)];
    ASSERT_TRUE(stop && exit && tab);
    EXPECT_EQ(stop->Caption().toStdString(), "TOUT ARRÊTER");
    EXPECT_EQ(exit->Caption().toStdString(), "Quitter");
    EXPECT_EQ(tab->Caption().toStdString(), "Annonce horaire");
}

} // namespace

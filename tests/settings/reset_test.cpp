// Reset settings in the assembled player (offscreen): after the grid was set to 7x9, dark mode switched on
// and the meter speed changed, sr.ini holds the defaults but the grid size, account.ini no password, and
// the main window shows the light theme at once; the same when sr.ini was deleted first; with Ctrl held
// the window's size and place come back too.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/assembly.h"
#include "app/program_state.h"

#include "app/program_state.h"
#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_ops.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"

namespace sr::settings {
namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void select(ui::ComboBox* c, const char* text) {
    const int i = c->findText(QString::fromLatin1(text), Qt::MatchExactly);
    ASSERT_GE(i, 0) << text;
    c->setListIndex(i);
}

class ResetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_settings_reset";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        ui::MsgBoxScript::enable();
        ui::ShellRecorder::enable();
        folder = new QTemporaryDir;
        result = testing::startPlayer(*folder,
                                      "ConfirmExit=0\r\nCheckUpdate=0\r\nLanguage=English\r\n"
                                      "SiteUrl=https://localhost:1\r\n",
                                      "[Morning]\r\n");
    }
    // ctest runs each test in a process of its own: a folder left behind each time fills /tmp.
    static void TearDownTestSuite() { delete folder; }
    void SetUp() override { ASSERT_EQ(result, startup::StartResult::Running); }

    // The grid 7 x 9 and dark mode on through the dialog, the meter speed changed, an account typed; the
    // dialog stays open.
    static void changeOptions() {
        if (settings::Sett().dialog().SettingsOpen == 0)
            OpenSettings(app::ProgramDialogState(*testing::assembled));
        frmSett& f = Sett();
        select(f.cmbJingRows, "7");
        select(f.cmbJingCols, "9");
        testing::pumpUntil(500, [] { return false; });
        f.ckDarkMode->setValue(ui::vbChecked);
        app::ProgramSettings(*testing::assembled).VUspeed = 15;
        f.Support.txtSuppUser->setText(QStringLiteral("jo"));
        f.Support.txtSuppPwd->setText(QStringLiteral("secret-pw"));
        ASSERT_EQ(app::ProgramSettings(*testing::assembled).DarkMode, 1);
        ASSERT_NE(app::ProgramTheme(*testing::assembled).ThemeBackColor, ui::vbButtonFace);
    }
    static void reset() {
        if (settings::Sett().dialog().SettingsOpen == 0)
            OpenSettings(app::ProgramDialogState(*testing::assembled));
        Sett().Support.btResetSett->simulateClick();
        testing::pumpUntil(500, [] { return false; });
    }
    static void expectDefaultsButTheGrid() {
        const QByteArray sr = readFile(folder->filePath("sr.ini"));
        for (const char* line :
             {"JinglesRows=7", "JinglesCols=9", "DarkMode=0", "VUspeed=7", "CheckUpdate=1"})
            EXPECT_TRUE(sr.contains(line)) << line << " in\n" << sr.toStdString();
        const QByteArray account = readFile(folder->filePath("account.ini"));
        EXPECT_FALSE(account.contains("secret-pw"));
        EXPECT_FALSE(account.contains("jo")) << account.toStdString();
        const config::Settings& s = app::ProgramSettings(*testing::assembled);
        EXPECT_EQ(s.JinglesRows, 7);
        EXPECT_EQ(s.JinglesCols, 9);
        EXPECT_EQ(s.DarkMode, 0);
        EXPECT_TRUE(s.SupportPassword.empty());
        EXPECT_EQ(app::ProgramRunState(*testing::assembled).ResettingSettings, 0);
        EXPECT_EQ(settings::Sett().dialog().SettingsOpen, 0);
        EXPECT_FALSE(Sett().isVisible());

        // The main window shows the light theme and repaints: its update lock is gone.
        mainwindow::frmMain& m = mainwindow::MainForm();
        EXPECT_EQ(app::ProgramTheme(*testing::assembled).ThemeBackColor, ui::vbButtonFace);
        EXPECT_EQ(ui::controlBackColor(&m).value_or(0), ui::vbButtonFace);
        EXPECT_EQ(ui::lockedWindow(), nullptr);
        EXPECT_TRUE(m.updatesEnabled());
        EXPECT_EQ(app::ProgramGridTimers(*testing::assembled).TimerVU.Interval(), 40)
            << "the meters' default speed";
        EXPECT_NE(m.control(QStringLiteral("b_jingle"), 62), nullptr) << "7 x 9 buttons stay";

        // The account boxes are empty and the next opening leaves both account buttons disabled.
        OpenSettings(app::ProgramDialogState(*testing::assembled));
        EXPECT_TRUE(Sett().Support.txtSuppUser->Text().isEmpty());
        EXPECT_TRUE(Sett().Support.txtSuppPwd->Text().isEmpty());
        EXPECT_FALSE(Sett().Support.btnCheckAccount->isEnabled());
        EXPECT_FALSE(Sett().Support.btnMyPosts->isEnabled());
        Sett().btOK_Click();
    }

    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline startup::StartResult result{};
};

TEST_F(ResetTest, EveryOptionReturnsToItsDefaultButTheGridSize) {
    changeOptions();
    Sett().btOK_Click(); // Close saves what changed
    const QByteArray before = readFile(folder->filePath("sr.ini"));
    ASSERT_TRUE(before.contains("DarkMode=1") && before.contains("VUspeed=15") &&
                before.contains("JinglesRows=7"))
        << before.toStdString();
    mainwindow::frmMain& m = mainwindow::MainForm();
    const QRect place = m.geometry();

    reset();
    expectDefaultsButTheGrid();
    EXPECT_EQ(m.geometry(), place) << "without Ctrl the window keeps its size and place";
}

TEST_F(ResetTest, ASettingsFileDeletedBeforehandIsNoObstacle) {
    changeOptions();
    ASSERT_TRUE(QFile::remove(folder->filePath("sr.ini")));
    reset();
    expectDefaultsButTheGrid();
}

TEST_F(ResetTest, WithCtrlHeldTheWindowComesBackToItsDefaultSizeAndPlace) {
    ui::InputState::setModifiers(Qt::ControlModifier);
    reset();
    ui::InputState::reset();
    const config::Settings& s = app::ProgramSettings(*testing::assembled);
    EXPECT_EQ(s.WinWidth, 13320);
    EXPECT_EQ(s.WinHeight, 11280);
    EXPECT_EQ(s.PosTop, 600);
    EXPECT_EQ(s.PosLeft, 600);
    EXPECT_EQ(s.FullScreen, 0);
    EXPECT_EQ(s.WindowMode, 0);
    mainwindow::frmMain& m = mainwindow::MainForm();
    EXPECT_EQ(m.WindowState(), 0);
    EXPECT_NEAR(ui::geometry::width(&m), 13320, 30);
    EXPECT_EQ(ui::lockedWindow(), nullptr);
}

TEST_F(ResetTest, ASettingsFileThatCannotBeDeletedEndsTheResetWithAReportAndFreesTheWindow) {
    ASSERT_TRUE(QFile::remove(folder->filePath("sr.ini")));
    ASSERT_TRUE(QDir(folder->path()).mkpath("sr.ini/kept")); // a folder in its place: no delete removes it
    reset();
    EXPECT_EQ(app::ProgramRunState(*testing::assembled).ResettingSettings, 0);
    EXPECT_EQ(ui::lockedWindow(), nullptr) << "a failed reset leaves no frozen main window";
    EXPECT_TRUE(mainwindow::MainForm().updatesEnabled());
    EXPECT_TRUE(readFile(folder->filePath("Errors.txt")).contains("frmSett.btResetSett_Click"))
        << readFile(folder->filePath("Errors.txt")).toStdString();
    app::DisassemblePlayer(*testing::assembled); // the report window goes while the application still runs
}

} // namespace
} // namespace sr::settings

// LnStrings: which blocks run for which window name, the probe's fallback, windows loaded by their
// blocks (with the nested call of a load step) and the error that ends a call.
#include <QFile>

#include "core/config/run_state.h"
#include "core/config/settings_save.h"
#include "core/ini_objects.h"
#include "language/lang_text.h"
#include "language/ln_strings.h"
#include "tests/language/language_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshErrorTrap, sr::testing::FreshRunState>();
} // namespace

namespace sr::language::testing {
namespace {

const std::string kTwoLanguages = "[English]\r\nmb_tmAnJin=After\r\nmTabCt1=Announce\r\nmTabCt2=Stream\r\n"
                                  "mDayNames=S,M,T,W,T,F,S\r\n"
                                  "[Fran\u00e7ais]\r\nmb_tmAnJin=Apr\u00e8s\r\nmTabCt1=Annonce\r\n"
                                  "[Deutsch]\r\nmTabCt1=Ansage\r\n";

class DispatchTest : public LanguageTest {
protected:
    // Registers every window of the table with a getter that records its name.
    void registerRecorders() {
        for (std::string_view name : kLanguageWindows)
            RegisterLanguageWindow(texts, name, [this, n = std::string(name)]() -> ui::Form* {
                m_loaded.push_back(n);
                return n == "frmMain" && m_main ? m_main.get() : nullptr;
            });
    }
    std::vector<std::string> m_loaded;
};

TEST_F(DispatchTest, EachNameRunsItsOwnBlockAndTheEmptyNameRunsAllInOrder) {
    WriteLanguage(kTwoLanguages);
    registerRecorders();
    for (std::string_view name : kLanguageWindows) {
        m_loaded.clear();
        LnStrings(texts, sr::testing::TestSettings(), std::string(name));
        EXPECT_EQ(m_loaded, std::vector<std::string>{std::string(name)});
    }
    m_loaded.clear();
    LnStrings(texts, sr::testing::TestSettings(), "");
    EXPECT_EQ(m_loaded, std::vector<std::string>(kLanguageWindows.begin(), kLanguageWindows.end()));
    EXPECT_EQ(reports(), 0);
}

TEST_F(DispatchTest, ANameOutsideTheTableRunsOnlyTheProbe) {
    WriteLanguage(kTwoLanguages);
    registerRecorders();
    MainFixtureForm& main = registerMain();
    for (const char* name : {"frmmain", "frmMinViewElmts", "FRMMAIN", " frmMain"}) {
        sr::testing::TestSettings().Language = "Deutsch"; // no probe text: the probe switches to English
        LnStrings(texts, sr::testing::TestSettings(), name);
        EXPECT_TRUE(m_loaded.empty()) << name;
        EXPECT_EQ(sr::testing::TestSettings().Language, "English") << name;
        EXPECT_EQ(LanguageIni().Section(), "English") << name;
    }
    EXPECT_EQ(main.textOf("ckTab", 1), "Time announce");
}

TEST_F(DispatchTest, AChosenLanguageWithoutItsProbeTextGivesEnglishAndIsSavedAsEnglishAtExit) {
    WriteLanguage(kTwoLanguages);
    QFile::remove(QString::fromStdString(sr::testing::runState().SRiniPath));
    sr::testing::runState().SRini.WriteValue("Language", 0, "", "", "Deutsch");
    sr::testing::TestSettings().Language = "Deutsch";
    MainFixtureForm& main = registerMain();

    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(main.textOf("ckTab", 1), "Announce"); // never the German text of the unusable section
    EXPECT_EQ(main.textOf("ckTab", 2), "Stream");
    EXPECT_EQ(main.textOf("b_tmAnJin"), "After");
    EXPECT_EQ(sr::testing::TestSettings().Language, "English");
    EXPECT_EQ(LangText("mTabCt1", "dflt", sr::testing::TestSettings().Language), "Announce");

    config::SaveSRini(sr::testing::TestSettings(), sr::testing::runState(), m_save);
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("Language", 0, "", ""), "English");
}

TEST_F(DispatchTest, AUsableLanguageNeverTakesEnglishKeyByKey) {
    WriteLanguage(kTwoLanguages);
    sr::testing::TestSettings().Language = "Fran\u00e7ais";
    MainFixtureForm& main = registerMain();
    main.get<ui::lvButtons_H>("ckTab", 2)->setCaption("Earlier");
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(main.textOf("ckTab", 1), "Annonce");
    EXPECT_EQ(main.textOf("ckTab", 2), "Earlier"); // missing in French: not the English "Stream"
    EXPECT_EQ(main.textOf("b_tmAnJin"), "Apr\u00e8s");
    EXPECT_EQ(sr::testing::TestSettings().Language, "Fran\u00e7ais");
    EXPECT_EQ(texts.mDayNames, kBuiltinDayNames); // the French section has no list
}

TEST_F(DispatchTest, WithoutAWindowTheBlockStillFillsTheModuleWideLists) {
    WriteLanguage(kTwoLanguages);
    texts.mDayNames = "stale";
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(texts.mDayNames, "S,M,T,W,T,F,S");
    EXPECT_EQ(texts.mMonthNames, kBuiltinMonthNames);
    EXPECT_EQ(reports(), 0);

    // A missing file: the probe fails quietly and every value holds its built-in text.
    QFile::remove(QString::fromStdString(sr::testing::runState().LanguageIniPath));
    sr::testing::TestSettings().Language = "Fran\u00e7ais";
    LnStrings(texts, sr::testing::TestSettings(), "");
    EXPECT_EQ(texts.mDayNames, kBuiltinDayNames);
    EXPECT_EQ(sr::testing::TestSettings().Language, "English");
    EXPECT_EQ(reports(), 0);
}

// A window whose load step fills its own texts first, as the colour picker's does.
TEST_F(DispatchTest, ALoadStepsNestedCallFillsItsWindowAndTheOuterCallGoesOn) {
    WriteLanguage(kTwoLanguages);
    registerRecorders();
    MainFixtureForm& main = registerMain();
    bool loaded = false;
    RegisterLanguageWindow(texts, "frmColPick", [&]() -> ui::Form* {
        m_loaded.push_back("frmColPick");
        if (!loaded) {
            loaded = true;
            LnStrings(texts, sr::testing::TestSettings(), "frmColPick");
            m_loaded.push_back("frmColPick loaded");
        }
        return nullptr;
    });
    RegisterLanguageWindow(texts, "frmMain", [&]() -> ui::Form* {
        m_loaded.push_back("frmMain");
        return &main;
    });
    LnStrings(texts, sr::testing::TestSettings(), "");
    std::vector<std::string> expected{"frmColPick", "frmColPick", "frmColPick loaded"};
    expected.insert(expected.end(), kLanguageWindows.begin() + 1, kLanguageWindows.end());
    EXPECT_EQ(m_loaded, expected);
    EXPECT_EQ(main.textOf("ckTab", 1), "Announce");
    EXPECT_EQ(reports(), 0);
}

TEST_F(DispatchTest, AControlRefusingItsTenthTextEndsTheCallWithOneReport) {
    // Nine texts go to menu entries and a label; the tenth target is a control without a caption.
    WriteLanguage("[English]\r\nmb_tmAnJin=After\r\n"
                  "mmnuMIDI=1\r\nmmnuAss=2\r\nmmnuClr=3\r\nmmnuJPath=4\r\nmmnuCopy=5\r\nmmnuCut=6\r\n"
                  "mmnuPaste=7\r\nmmnuRename=8\r\nmlblL=9\r\nmlblR=10\r\nmckAssign=11\r\nmTabCt0=12\r\n"
                  "mDayNames=D\r\n");
    registerRecorders();
    MainFixtureForm& main = registerMain({"lblR"});
    RegisterLanguageWindow(texts, "frmMain", [&]() -> ui::Form* { return &main; });
    texts.mDayNames = "before";

    LnStrings(texts, sr::testing::TestSettings(), "");

    const char* menus[] = {"mnuMIDI", "mnuAss", "mnuClr",   "mnuJPath",
                           "mnuCopy", "mnuCut", "mnuPaste", "mnuRename"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(main.menuText(menus[i]), std::to_string(i + 1)) << menus[i];
    EXPECT_EQ(main.textOf("lblL"), "9");
    EXPECT_EQ(main.textOf("ckAssign"), "Load a jingle"); // after the failing key: untouched
    EXPECT_EQ(main.textOf("ckTab", 0), "Palettes");
    EXPECT_EQ(main.textOf("b_tmAnJin"), "Jingle to play after...");
    EXPECT_EQ(texts.mDayNames, "before");
    // The blocks after the main window's did not run.
    EXPECT_EQ(m_loaded, (std::vector<std::string>{"frmColPick", "frmFX"}));
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_EQ(TakeReportedSite(), kLnStringsSite);

    // The next call starts again and stops at the same key.
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(reports(), 2);
}

TEST_F(DispatchTest, AWindowFailingToLoadIsReportedOnce) {
    WriteLanguage(kTwoLanguages);
    registerRecorders();
    RegisterLanguageWindow(texts, "frmFX", []() -> ui::Form* { throw VbError(7, "Out of memory"); });
    LnStrings(texts, sr::testing::TestSettings(), "");
    EXPECT_EQ(m_loaded, std::vector<std::string>{"frmColPick"});
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(TakeReportedSite(), kLnStringsSite);
}

TEST_F(DispatchTest, TheRegistryKeepsOneWindowPerExactName) {
    MainFixtureForm& main = registerMain();
    EXPECT_TRUE(IsLanguageWindowRegistered(texts, "frmMain"));
    EXPECT_FALSE(IsLanguageWindowRegistered(texts, "frmmain"));
    EXPECT_EQ(LanguageWindow(texts, "frmMain"), &main);
    EXPECT_EQ(LanguageWindow(texts, "frmSett"), nullptr);
    RegisterLanguageWindow(texts, "frmMain", nullptr);
    EXPECT_FALSE(IsLanguageWindowRegistered(texts, "frmMain"));
    EXPECT_EQ(BlockOf("frmMain"), &FillMainWindowTexts);
    EXPECT_EQ(BlockOf("frmMinViewElmts"), nullptr);
}

} // namespace
} // namespace sr::language::testing

// The language texts of the colour picker, the rename, search and file-choice windows on the real
// windows: each key lands in its control, a missing or empty key keeps the design text, a window's load
// step fills it, a language change refills it, and the on-screen keyboard's rows (gated by the first
// row, completed from the built-in letters) are what its keys type.
#include "tests/editing/edit_fixture.h"
#include "tests/language/test_main_text_state.h"

#include "editing/colour_picker.h"
#include "editing/relocate.h"
#include "editing/rename.h"
#include "editing/search_window.h"
#include "language/language_values.h"
#include "language/ln_strings.h"
#include "language/window_registry.h"
#include "platform/ui/control_text.h"
#include "platform/ui/label.h"
#include "platform/ui/text_box.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

using namespace sr;
using namespace sr::testing;

namespace {

class WindowTextsTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        sr::testing::TestSettings().Language = "English";
        startupCalls.lnStrings = [this](const std::string& window) {
            language::LnStrings(texts, sr::testing::TestSettings(), window);
        };
        language::ClearLanguageWindows(texts);
        language::RegisterLanguageWindow(texts, "frmRenameFile",
                                         []() -> ui::Form* { return &ui::form<editing::frmRenameFile>(); });
        language::RegisterLanguageWindow(texts, "frmSelFile",
                                         []() -> ui::Form* { return &ui::form<editing::frmSelFile>(); });
        language::RegisterLanguageWindow(texts, "frmSearchJing",
                                         []() -> ui::Form* { return &editing::SearchWindow(); });
        language::RegisterLanguageWindow(texts, "frmColPick", []() -> ui::Form* {
            const auto& picker = ui::formInstance<editing::frmColPick>();
            return picker && !picker->isUnloading() ? picker.data() : nullptr;
        });
    }
    void TearDown() override {
        language::ClearLanguageWindows(texts);
        EditFixture::TearDown();
    }
    void writeLanguage(const std::string& body) {
        WriteBytes(dir.file("language.ini"), "[English]\r\nmb_tmAnJin=Probe\r\n" + body);
    }
    static std::string caption(ui::Form& w, const char* control, int index = -1) {
        QWidget* c = w.control(QString::fromLatin1(control), index);
        return c ? ui::controlCaption(c).toStdString() : "<no control>";
    }
    static std::string title(ui::Form& w) { return w.Caption().toStdString(); }
    language::LanguageValues texts;
    sr::testing::TestMainTextState mainTexts{texts}; // a language change fills the main window's texts too
};

TEST_F(WindowTextsTest, EachWindowTakesItsKeysAtLoadAndAgainOnALanguageChange) {
    struct Row {
        const char* window;
        const char* key;
        const char* control; // nullptr: the window's title
        const char* design;
    };
    const Row rows[] = {
        {"frmRenameFile", "mRFTitle", nullptr, "Rename a file"},
        {"frmRenameFile", "mRFFileWillBeRenamedAs", "lblFileWillBeRenamedAs", "File will be renamed as:"},
        {"frmRenameFile", "rfbtOK", "btOK", "Rename"},
        {"frmRenameFile", "rfbtCancel", "btCancel", "Cancel"},
        {"frmSelFile", "sffrmSelFile", nullptr, "Select a file to assign"},
        {"frmSelFile", "sfbtCancel", "btCancel", "Cancel"},
        {"frmSelFile", "sfbtSelect", "btSelect", "Select"},
        {"frmColPick", "sfrmColPick", nullptr, "Pick a color"},
        {"frmSearchJing", "mKbEsc", "btKbEsc", "ESC"},
        {"frmSearchJing", "mbtSearchJingle", nullptr, " Search a jingle"},
    };
    auto window = [this](std::string_view name) -> ui::Form& {
        if (name == "frmColPick")
            return ui::form<editing::frmColPick>(
                edit,
                sr::testing::TestSettings()); // loaded on opening, like the picker
        return *language::LanguageWindow(texts, name);
    };
    auto shown = [&](const Row& r) {
        ui::Form& w = window(r.window);
        return r.control ? caption(w, r.control) : title(w);
    };
    // No texts at the first load: every design text; then each key, set by the load step of a window
    // loaded afterwards and by a language change in one already loaded.
    writeLanguage("");
    for (const Row& r : rows)
        EXPECT_EQ(shown(r), r.design) << r.key;
    std::string body = "mKb1=A,Z,E,R,T,Y,U,I,O,P\r\n";
    for (const Row& r : rows)
        body += std::string(r.key) + "=T " + r.key + "\r\n";
    writeLanguage(body);
    ui::form<editing::frmColPick>(edit, sr::testing::TestSettings()).Unload();
    QCoreApplication::processEvents();
    for (const Row& r : rows) {
        const std::string expected = std::string(r.control ? "" : "  ") + "T " + r.key;
        if (std::string_view(r.window) == "frmColPick")
            EXPECT_EQ(shown(r), expected) << "the picker's load step fills it";
        else
            EXPECT_EQ(shown(r), r.design) << r.key << ": no call names this window yet";
    }
    language::LnStrings(texts, sr::testing::TestSettings(), "");
    for (const Row& r : rows)
        EXPECT_EQ(shown(r), std::string(r.control ? "" : "  ") + "T " + r.key) << r.key;

    // An empty key of the next language keeps what the control shows.
    writeLanguage("mKb1=A,Z,E,R,T,Y,U,I,O,P\r\nrfbtOK=\r\n");
    language::LnStrings(texts, sr::testing::TestSettings(), "");
    EXPECT_EQ(caption(ui::form<editing::frmRenameFile>(), "btOK"), "T rfbtOK");
    EXPECT_EQ(host.shown, 0);
}

TEST_F(WindowTextsTest, TheDeleteLabelOfThePickerBreaksItsLines) {
    writeLanguage("cplblDelCol=Effacer<br>la couleur\r\n");
    ui::Form& picker = ui::form<editing::frmColPick>(edit, sr::testing::TestSettings());
    EXPECT_EQ(caption(picker, "lblDelCol"), "Effacer\nla couleur");
    EXPECT_EQ(title(picker), "Pick a color") << "without its key the title has no leading blanks";
}

TEST_F(WindowTextsTest, TheKeyboardRowsAreTheLanguagesLayoutGatedByTheFirstRow) {
    struct Case {
        const char* name;
        const char* section;
        const char* keys[4]; // captions of keys 0, 10, 19 and 26
        const char* esc;
        const char* title;
    };
    const Case cases[] = {
        {"no first row",
         "mKb2=1,2,3,4,5,6,7,8,9,0\r\nmKbEsc=Out\r\nmbtSearchJingle=Find\r\n",
         {"Q", "A", "", "M"},
         "ESC",
         " Search a jingle"},
        {"short rows",
         "mKb1=\u00c4,\u00d6\r\nmKb3=\u00dc\r\n",
         {"\u00c4", "A", "", "M"},
         "ESC",
         " Search a jingle"},
        {"French rows",
         "mKb1=A,Z,E,R,T,Y,U,I,O,P\r\nmKb2=Q,S,D,F,G,H,J,K,L,M\r\nmKb3=W,X,C,V,B,N,'\r\n"
         "mKbEsc=\u00c9CHAP\r\nmbtSearchJingle=Chercher\r\n",
         {"A", "Q", "M", "'"},
         "\u00c9CHAP",
         "  Chercher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLanguage(c.section);
        language::LnStrings(texts, sr::testing::TestSettings(), "frmSearchJing");
        editing::frmSearchJing& w = editing::SearchWindow();
        const int index[4] = {0, 10, 19, 26};
        if (std::string_view(c.name) == "short rows") { // the rows' missing items are the built-in letters
            EXPECT_EQ(caption(w, "btKb", 2) + caption(w, "btKb", 20), "E\u00dc");
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(caption(w, "btKb", index[k]), c.keys[k]) << "key " << index[k];
        EXPECT_EQ(caption(w, "btKbEsc"), c.esc);
        EXPECT_EQ(title(w), c.title);
    }

    // The captions are what the keys type (into the window as the start-up's load hands it the settings).
    writeLanguage("mKb1=A,Z,E,R,T,Y,U,I,O,P\r\n");
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSearchJing");
    editing::SearchWindow().settings = &sr::testing::TestSettings();
    editing::SearchWindow().edit = &edit;
    editing::KeyPressed(1);
    editing::KeyPressed(0);
    EXPECT_EQ(editing::SearchWindow().get<ui::TextBox>(QStringLiteral("txtJSearch"))->Text().toStdString(),
              "ZA");
    EXPECT_EQ(host.shown, 0);
}

} // namespace

// The main window's block: the texts that depend on the program's state, the composed texts and the
// fallbacks, as one table over a fresh fixture window per case.
#include <functional>

#include "language/language_values.h"
#include "language/ln_strings.h"
#include "language/main_window_compose.h"
#include "tests/language/language_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshRunState>();
} // namespace

namespace sr::language::testing {
namespace {

// The defaults describe an ordinary fill, so a case names just the fields that differ. Designated
// initialisers must follow the declaration order: .minimalView has to come before .sourcePlaying,
// and reordering the fields here breaks the rows that set several.
struct State {
    int autoMix = 0;
    bool shutdown = false;
    bool minimalView = false;
    bool sourcePlaying = false; // ckPlayStream armed
    bool startup = false;       // MainNotReady
    bool announceFound = true;
    const char* sampleDir = "/radio/Audio_Sample";
    const char* txtConDisp = ""; // the status line before the call ("" keeps the design text)
};

// The lines are appended after the section header and the probe line, so they land in the English
// section, and each needs its own newline when another follows. The reader gets the window at the
// end of the run, which lets the same table check controls and menu entries.
struct Case {
    const char* what;
    std::string lines; // language lines besides the probe text
    State state;
    std::function<std::string(MainFixtureForm&)> read;
    std::string expected;
};

// The lambda keeps the name as a pointer, not as a copy of the text, so the argument must outlive
// the case table; string literals do.
auto caption(const char* name, int index = -1) {
    return [name, index](MainFixtureForm& f) { return f.textOf(name, index); };
}
// Reads the caption as stored, without undoing the menu escape, so an ampersand in the language
// text shows up doubled in the expected value.
auto menuOf(const char* name) {
    return [name](MainFixtureForm& f) { return f.menuText(name); };
}

class MainTextsTest : public LanguageTest {};

TEST_F(MainTextsTest, StateDependentComposedAndFallbackTexts) {
    // With both variants present, modes 0 and 1 show mckAutoMixA and mode 2 shows mckAutoMixB;
    // mode 0 falls back to mckAutoMix, while mode 2 without its own text gives "Auto mix" even
    // though the other two exist. The folder entry appends what follows the last separator:
    // "D:\Audio\Jingles" gives "Open Jingles", and a trailing separator leaves "Open " with its
    // space. The missing-file note is appended after a line break at start-up, but not on a later
    // fill.
    const Case cases[] = {
        // Auto mix.
        {"mode 0, both texts",
         "mckAutoMix=Off\nmckAutoMixA=Mix A\n",
         {.autoMix = 0},
         caption("ckAutoMix"),
         "Mix A"},
        {"mode 0, only the plain text", "mckAutoMix=Off\n", {.autoMix = 0}, caption("ckAutoMix"), "Off"},
        {"mode 1",
         "mckAutoMix=Off\nmckAutoMixA=Mix A\nmckAutoMixB=Mix B\n",
         {.autoMix = 1},
         caption("ckAutoMix"),
         "Mix A"},
        {"mode 2",
         "mckAutoMix=Off\nmckAutoMixA=Mix A\nmckAutoMixB=Mix B\n",
         {.autoMix = 2},
         caption("ckAutoMix"),
         "Mix B"},
        {"mode 2 without its text",
         "mckAutoMix=Off\nmckAutoMixA=Mix A\n",
         {.autoMix = 2},
         caption("ckAutoMix"),
         "Auto mix"},
        {"mode 2: the announce buttons",
         "mckAutoMixA=Mix A\n",
         {.autoMix = 2},
         caption("ckTmAnnAM"),
         "Mix A"},
        {"the jingle's auto-mix button",
         "mckAutoMixA=Mix A\n",
         {.autoMix = 1},
         caption("b_tmAnJinAM"),
         "Mix A"},
        // Exit.
        {"shut down without its text", "mbtExit=Leave\n", {.shutdown = true}, caption("btExit"), "Shut down"},
        {"shut down with an empty text", "mbtExitSD=\n", {.shutdown = true}, caption("btExit"), "Shut down"},
        {"shut down with its text",
         "mbtExitSD=Power off\nmbtExit=Leave\n",
         {.shutdown = true},
         caption("btExit"),
         "Power off"},
        {"exit without its text", "mbtExitSD=Power off\n", {}, caption("btExit"), "Exit"},
        {"exit with its text", "mbtExit=Leave\n", {}, caption("btExit"), "Leave"},
        // The sample folder's menu entry.
        {"folder with backslashes",
         "mmnuASDir=Open\n",
         {.sampleDir = "D:\\Audio\\Jingles"},
         menuOf("mnuASDir"),
         "Open Jingles"},
        {"folder ending in a separator",
         "mmnuASDir=Open\n",
         {.sampleDir = "D:\\Audio\\"},
         menuOf("mnuASDir"),
         "Open "},
        {"folder on this system",
         "mmnuASDir=Open\n",
         {.sampleDir = "/radio/Audio_Sample"},
         menuOf("mnuASDir"),
         "Open Audio_Sample"},
        {"folder without a separator",
         "mmnuASDir=Open\n",
         {.sampleDir = "Jingles"},
         menuOf("mnuASDir"),
         "Open Jingles"},
        {"no menu text", "", {.sampleDir = "D:\\Audio\\Jingles"}, menuOf("mnuASDir"), "Open Audio_Sample"},
        // The time-announce toggle and its missing file.
        {"start-up, file and text missing",
         "errMissFile=File missing\n",
         {.startup = true, .announceFound = false},
         caption("ckTmAnn"),
         "\r\nFile missing"},
        {"start-up, file missing",
         "mckTmAnn=Announce\nerrMissFile=File missing\n",
         {.startup = true, .announceFound = false},
         caption("ckTmAnn"),
         "Announce\r\nFile missing"},
        {"later fill, file missing",
         "mckTmAnn=Announce\nerrMissFile=File missing\n",
         {.announceFound = false},
         caption("ckTmAnn"),
         "Announce"},
        {"start-up, file present",
         "mckTmAnn=Announce\nerrMissFile=File missing\n",
         {.startup = true},
         caption("ckTmAnn"),
         "Announce"},
        // "&" and "<br>" in menu entries; toggles take their text as read.
        {"menu entry of a mode", "mmnuLoop=Loop<br>& seq\n", {}, menuOf("mnuLoop"), "Loop && seq"},
        {"toggle keeps <br> and &", "mckLoopI=Loop<br>& seq\n", {}, caption("ckLoopI"), "Loop<br>& seq"},
        {"toggle and its menu entry: menu",
         "mckPlayStopI=Play & Stop\n",
         {},
         menuOf("mnuPlayStop"),
         "Play && Stop"},
        {"toggle and its menu entry: toggle",
         "mckPlayStopI=Play & Stop\n",
         {},
         caption("ckPlayStopI"),
         "Play & Stop"},
        {"<BR> is not a line break", "mmnuSeq=Seq<BR>mode\n", {}, menuOf("mnuSeq"), "Seq<BR>mode"},
        {"the later key wins", "mmnuNoStop=First\nmckNoStopI=Second\n", {}, menuOf("mnuNoStop"), "Second"},
        {"auto repeat menu", "mckAutoRep=Repeat <br>all\n", {}, menuOf("mnuAutoRep"), "Repeat  all"},
        {"touch menu", "mckTouch=Touch\n", {}, menuOf("mnuTouch"), "Touch"},
        // The external source.
        {"playing, normal view",
         "mckPlayStream=Play it\nmckStopStream=Stop it\n",
         {.sourcePlaying = true},
         caption("ckPlayStream"),
         "Stop it"},
        {"playing, minimal view",
         "mckPlayStream=Play it\nmckStopStream=Stop it\n",
         {.minimalView = true, .sourcePlaying = true},
         caption("ckPlayStream"),
         "Play it"},
        {"not playing",
         "mckPlayStream=Play it\nmckStopStream=Stop it\n",
         {},
         caption("ckPlayStream"),
         "Play it"},
        {"playing without the stop text",
         "mckPlayStream=Play it\n",
         {.sourcePlaying = true},
         caption("ckPlayStream"),
         "Play ext. source"},
        {"status line while connected",
         "mStrNoCo=Offline\n",
         {.txtConDisp = "Connected to a stream"},
         caption("txtConDisp"),
         "Offline"},
        // Targets whose key departs from the rule, and plain ones.
        {"tab 2 without its text",
         "mTabCt0=Pal\nmTabCt1=Ann\nmTabCt3=Opt\n",
         {},
         caption("ckTab", 2),
         "Play stream"},
        {"tab 3", "mTabCt3=Opt\n", {}, caption("ckTab", 3), "Opt"},
        {"probe text on its button", "", {}, caption("b_tmAnJin"), "Probe"},
        {"effects volume key on the live volume label",
         "fxlblVol=Level\n",
         {},
         caption("lblVoleLive"),
         "Level"},
        {"delete palette key", "mbtDelpal=Delete\n", {}, caption("btDelPal"), "Delete"},
        {"search key", "mbtSearchJingle=Find\n", {}, caption("btSearch"), "Find"},
        {"palette name note", "mlblPalNameCar=Type a name\n", {}, caption("PalNameCar"), "Type a name"},
        {"auto-ducking check box", "mckAutoDuckLive=Duck\n", {}, caption("ckAutoDuckLive"), "Duck"},
        {"no key for the other live check box", "", {}, caption("ckNoAutomixLive"), "Exclude from Auto mix"},
        {"an empty text keeps the caption", "mbtStop=\n", {}, caption("btStop"), "STOP ALL"},
        {"talk-over", "mbtMicTO=Talk\n", {}, caption("btMicTO"), "Talk"},
    };
    for (const Case& c : cases) {
        // Adds the row's description to a failure message, since all rows fail at the same two
        // expectations.
        SCOPED_TRACE(c.what);
        // The probe line gives b_tmAnJin a text in every case; the row "probe text on its button"
        // adds no lines and reads back just that.
        WriteLanguage("[English]\nmb_tmAnJin=Probe\n" + c.lines);
        // This is a reference to settings shared by all rows, so every field is assigned each
        // time, defaults included. Otherwise a row that leaves autoMix at 0 would run with the 2
        // of an earlier row.
        config::Settings& s = sr::testing::TestSettings();
        s.AutoMix = static_cast<uint8_t>(c.state.autoMix);
        s.ShutdownOnQuit = c.state.shutdown ? 1 : 0;
        s.MinimalView = c.state.minimalView ? 1 : 0;
        s.SampleDir = c.state.sampleDir;
        sr::testing::runState().MainNotReady = c.state.startup ? 1 : 0;
        mainTexts.announcerFound = c.state.announceFound;
        // The window has to exist before LnStrings runs, and the two adjustments below need it
        // too, because they live in its controls and not in the settings.
        MainFixtureForm& form = registerMain();
        // There is no playing flag to set: the source counts as playing when its button's back
        // colour differs from the theme's. This value differs from the light button face, so
        // mckStopStream is chosen in the normal view.
        if (c.state.sourcePlaying)
            form.button("ckPlayStream")->setBackColor(0x0000C000);
        if (*c.state.txtConDisp)
            form.get<ui::TextBox>("txtConDisp")->setText(QString::fromUtf8(c.state.txtConDisp));
        LnStrings(texts, sr::testing::TestSettings(), "frmMain");
        EXPECT_EQ(c.read(form), c.expected);
        // A right text is not enough; the fill must also finish without a reported error.
        EXPECT_EQ(reports(), 0);
    }
}

// The comparison is with the current theme colour, not with a fixed one. Under a dark back colour,
// a button of that same colour is idle and one with the standard button face is playing; a check
// against vbButtonFace alone would turn both answers round.
TEST_F(MainTextsTest, TheThemeBackgroundDecidesWhetherTheSourcePlays) {
    WriteLanguage("[English]\nmb_tmAnJin=Probe\nmckPlayStream=Play it\nmckStopStream=Stop it\n");
    mainTexts.back = 0x00202020; // dark mode
    MainFixtureForm& form = registerMain();
    form.button("ckPlayStream")->setBackColor(0x00202020);
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(form.textOf("ckPlayStream"), "Play it");
    // The second fill uses the same window and language file, so the change from "Play it" to
    // "Stop it" comes from the colour alone.
    form.button("ckPlayStream")->setBackColor(ui::vbButtonFace);
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(form.textOf("ckPlayStream"), "Stop it");
}

TEST_F(MainTextsTest, ShortListsTakeTheMissingItemsFromTheBuiltinEnglish) {
    // Three kinds of short list: two of seven days, one of twelve months, and an empty value.
    WriteLanguage("[English]\nmb_tmAnJin=Probe\nmDayNames=Dim,Lun\nmMonthNames=janvier\nmMonthNamesShort=\n");
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    // The table keeps the day list as read, "Dim,Lun", so the missing days are filled in when a
    // name is asked for and not when the file is loaded.
    const LanguageValues& v = texts;
    EXPECT_EQ(v.mDayNames, "Dim,Lun");
    EXPECT_EQ(v.mMonthNamesShort, kBuiltinMonthNamesShort); // empty: the built-in list stays
    struct Item {
        std::string actual, expected;
    };
    // Numbers start at 1, and the built-in list fills by position: day 3 lies past "Dim,Lun" and
    // gives the third built-in name, "Tue". Days 0 and 8 are outside the week and give an empty
    // text. The last argument of MonthName picks the full names when true and the short ones when
    // false.
    const Item items[] = {
        {DayName(texts, 1), "Dim"},
        {DayName(texts, 2), "Lun"},
        {DayName(texts, 3), "Tue"},
        {DayName(texts, 7), "Sat"},
        {DayName(texts, 8), ""},
        {DayName(texts, 0), ""},
        {MonthName(texts, 1, true), "janvier"},
        {MonthName(texts, 2, true), "Febrary"},
        {MonthName(texts, 12, false), "Dec"},
    };
    for (const Item& i : items)
        EXPECT_EQ(i.actual, i.expected);
    // Completion goes by position, not by content: two items are given, so the built-in items
    // three to five follow.
    EXPECT_EQ(ListItemsAtLeast("High,Higher", kBuiltinProcPrio),
              (std::vector<std::string>{"High", "Higher", "Normal", "Below normal", "Low"}));
    // A list longer than the built-in five is not cut.
    EXPECT_EQ(ListItemsAtLeast("a,b,c,d,e,f", kBuiltinProcPrio).size(), 6u);
    // An empty item between two commas is kept, so the items after it do not move to a lower
    // position.
    EXPECT_EQ(SplitList("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(reports(), 0);
}

// Calls the composing functions directly, with no window or language file, so a failure here
// points at the composition and not at the lookup or the writing.
TEST_F(MainTextsTest, ComposedTextHelpers) {
    // Each ampersand is doubled on its own: an existing pair counts as two characters and becomes
    // four, so text that is already escaped must not be passed in again.
    EXPECT_EQ(MenuToggleText("A<br>B & C&&D"), "A B && C&&&&D");
    EXPECT_EQ(SampleDirMenuText("Ouvrir", "/home/radio/Jingles"), "Ouvrir Jingles");
    // With the flag false the note "x" is left out, and an empty text stays empty.
    EXPECT_EQ(TimeAnnounceCaption("", false, "x"), "");
    EXPECT_EQ(ExitCaption(true, ""), "Shut down");
    // The first argument is the minimal view, the second whether the source plays. The minimal
    // view wins: with both true the key is still mckPlayStream.
    EXPECT_EQ(PlayStreamKey(false, true), "mckStopStream");
    EXPECT_EQ(PlayStreamKey(true, true), "mckPlayStream");
}

} // namespace
} // namespace sr::language::testing

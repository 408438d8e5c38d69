// Tab control, scrolled panel, menus, dialogs, the web view and the shell recorder.
#include "platform/error/vb_error.h"
#include "platform/ui/clock.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/shell.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/twips.h"
#include "platform/ui/uc_scrollbar.h"
#include "platform/ui/web_browser.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace sr::ui;

// Plays the user's part from code for controls and services that would otherwise need a person or
// an outside program. Menu choices and dialog answers are queued before the call that consumes
// them, and what was shown or asked for is recorded, then compared. The DPI override, the manual
// clock and the recorders are switched through free or static functions, so their state belongs to
// no single control and would carry over into the next test. For that reason a test that turns one
// on also turns it off at its end.
TEST(SSTab, ControlsOnHiddenTabsSit75000TwipsToTheLeft) {
    setLogicalDpiOverride(96);
    SSTab tab;
    tab.setTabs(4);
    tab.resize(400, 300);
    auto* onTab0 = new lvButtons_H(&tab);
    auto* onTab2 = new lvButtons_H(&tab);
    geometry::move(onTab0, 120, 480, 900, 300);
    geometry::move(onTab2, 300, 480, 900, 300);
    tab.placeOnTab(onTab0, 0);
    tab.placeOnTab(onTab2, 2);
    EXPECT_DOUBLE_EQ(onTab0->Left(), 120);
    // Hiding subtracts 75000 from the position the control was given, so 300 reads as -74700 until
    // its tab comes to the front.
    EXPECT_DOUBLE_EQ(onTab2->Left(), 300 - 75000);
    std::vector<int> previous;
    tab.Click = [&](int prev) { previous.push_back(prev); };
    tab.setTab(2);
    EXPECT_DOUBLE_EQ(onTab0->Left(), 120 - 75000);
    EXPECT_DOUBLE_EQ(onTab2->Left(), 300);
    tab.setTab(2);
    tab.setTab(3);
    // Tab 3 holds neither button, so both are now shifted away.
    EXPECT_DOUBLE_EQ(onTab2->Left(), 300 - 75000);
    // Click receives the tab being left: 0 on the way to 2, then 2 on the way to 3. Selecting tab
    // 2 a second time raised nothing.
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    EXPECT_EQ(tab.Tab(), 3);
    tab.setTabCaption(0, " Display && MIDI ");
    EXPECT_EQ(tab.TabCaption(0), " Display && MIDI ");
    // Four tabs are numbered 0 to 3, so 4 is the first index past the end.
    EXPECT_THROW(tab.setTab(4), sr::VbError);
    setLogicalDpiOverride(0);
}

TEST(ucScrollbar, SetUpInTheWindowsOrderAndPlacesThePanel) {
    setLogicalDpiOverride(96);
    // Time now moves through advance(), which lets the checks below look at the glide halfway
    // without depending on the speed of the machine.
    ManualTime::enable();
    PictureBox container;
    geometry::move(&container, 0, 0, 5625, 7470);
    auto* frame = new PictureBox(&container);
    geometry::move(frame, -60, 0, 5820, 15975);
    ucScrollbar bar;
    std::vector<double> tops;
    bar.Change = [&] {
        // Value runs from 0 to 1000, so a tenth of it is a percentage of the hidden height. That
        // height is 7470 - 15975 = -8505, so 500 gives 50 * -8505 / 100 = -4252.5, and 1000 puts
        // the panel's bottom edge on the container's. Dividing by 10.0 keeps the fraction.
        const double top =
            (bar.Value() / 10.0) * (geometry::height(&container) - geometry::height(frame)) / 100.0;
        geometry::setTop(frame, top);
        tops.push_back(top);
    };
    bar.setRepeatDelay(300);
    bar.setMax(1000);
    // Derived from Max, so Max has to be set first: 1000 / 5 = 200.
    bar.setLargeChange(bar.Max() / 5);
    bar.setWheelContainer(&container);
    bar.setSmoothScroll(0.2f);
    bar.setValue(0);
    EXPECT_EQ(bar.LargeChange(), 200);
    bar.setValue(500);
    EXPECT_DOUBLE_EQ(tops.back(), -4252.5);
    bar.setValue(1000);
    EXPECT_DOUBLE_EQ(tops.back(), -8505);

    // A wheel turn over the container glides towards the target under the timer.
    bar.setValue(0);
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent we(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&container, &we);
    // The wheel moves the target at once, while Value stays behind until the timer ticks.
    EXPECT_EQ(bar.target(), bar.SmallChange());
    EXPECT_EQ(bar.Value(), 0);
    ManualTime::advance(15);
    EXPECT_GT(bar.Value(), 0);
    EXPECT_LT(bar.Value(), bar.SmallChange());
    // Long enough for the glide to end, and it must end exactly on the target, not merely near it.
    ManualTime::advance(2000);
    EXPECT_EQ(bar.Value(), bar.SmallChange());
    ManualTime::disable();
    setLogicalDpiOverride(0);
}

TEST(Menu, PopupRecordsVisibleItemsAndRaisesTheChosenClick) {
    PopupScript::enable();
    Form f("frmMain");
    MenuItem* sr = f.menus()->add("mnuSR", "Button");
    sr->setVisible(false); // a pop-up menu needs no visible top level
    sr->add("mnuPlayStop", "Play Stop")->setChecked(true);
    sr->add("mnuspc2", "-")->setVisible(false);
    sr->add("mnuCopy", "Copy");
    sr->add("mnuPaste", "Paste")->setEnabled(false);
    int copies = 0, pastes = 0;
    // Menu names are found whatever their case.
    f.menu("MNUCOPY")->Click = [&] { ++copies; };
    f.menu("mnuPaste")->Click = [&] { ++pastes; };
    PopupScript::choose("mnuCopy");
    // The queued choice is consumed here: PopupMenu returns the chosen item after raising its
    // Click.
    EXPECT_EQ(PopupMenu(f.menu("mnuSR")), f.menu("mnuCopy"));
    PopupScript::choose("mnuPaste"); // disabled: nothing happens
    EXPECT_EQ(PopupMenu(f.menu("mnuSR")), nullptr);
    EXPECT_EQ(PopupMenu(f.menu("mnuSR")), nullptr); // nothing queued: dismissed
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pastes, 0);
    ASSERT_EQ(PopupScript::shown().size(), 3u);
    // A star marks a checked item and a tilde a disabled one. The hidden mnuspc2 is left out
    // altogether.
    EXPECT_EQ(PopupScript::shown()[0], (std::vector<QString>{"*mnuPlayStop", "mnuCopy", "~mnuPaste"}));
    PopupScript::disable();
}

TEST(CommonDialog, FiltersAndScriptedAnswersAndCancelError) {
    // A filter is a row of label and pattern pairs split by bars. Semicolons between patterns
    // become the spaces Qt expects, and *.* becomes *, which also matches names without a dot.
    EXPECT_EQ(qtFileFilters("Audio files|*.mp3;*.wav;*.aif*|All|*.*"),
              (QStringList{"Audio files (*.mp3 *.wav *.aif*)", "All (*)"}));
    // A label that already ends with its patterns does not get them twice, and a last label with
    // no pattern after it is dropped.
    EXPECT_EQ(qtFileFilters("Backup (*.zip)|*.zip|dangling"), QStringList{"Backup (*.zip)"});
    // Brackets holding something other than the patterns do not count, so the patterns are still
    // appended.
    EXPECT_EQ(qtFileFilters("Backup (old)|*.zip"), QStringList{"Backup (old) (*.zip)"});
    DialogScript::enable();
    CommonDialog dlg;
    dlg.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    dlg.Filter = "Audio|*.mp3";
    dlg.DialogTitle = "Load a jingle";
    dlg.InitDir = "/music/Été";
    DialogScript::pushFile("/music/Été/Rock & Roll $1.mp3");
    EXPECT_TRUE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, "/music/Été/Rock & Roll $1.mp3");
    EXPECT_EQ(dlg.FileTitle(), "Rock & Roll $1.mp3");
    EXPECT_FALSE(dlg.ShowOpen()); // nothing queued: cancelled, the last file name is kept
    EXPECT_EQ(dlg.FileName, "/music/Été/Rock & Roll $1.mp3");
    dlg.CancelError = true;
    DialogScript::pushCancel();
    try {
        dlg.ShowSave();
        FAIL() << "Cancel must raise with CancelError";
    } catch (const sr::VbError& e) {
        // With CancelError set, a cancelled dialog reports itself through this error number
        // instead of a false result.
        EXPECT_EQ(e.number(), cdlCancel);
    }
    dlg.CancelError = false;
    dlg.Flags = cdlCCRGBInit | cdlCCFullOpen;
    dlg.Color = 0x8080FF;
    DialogScript::pushColor(0x00FF8000);
    EXPECT_TRUE(dlg.ShowColor());
    EXPECT_EQ(dlg.Color, 0x00FF8000);
    // Cancelled dialogs are recorded too: two opens, one save and one colour.
    ASSERT_EQ(DialogScript::calls().size(), 4u);
    EXPECT_EQ(DialogScript::calls()[0].title, "Load a jingle");
    EXPECT_EQ(DialogScript::calls()[0].initDir, "/music/Été");
    // The record holds the colour the dialog started with, not the one chosen in it.
    EXPECT_EQ(DialogScript::calls()[3].color, 0x8080FF);
    EXPECT_EQ(DialogScript::calls()[3].kind, DialogCall::Color);
    DialogScript::disable();
}

TEST(WebBrowser, ShowsHandedHtmlLoadsNothingRemoteAndOpensLinksOutside) {
    ShellRecorder::enable();
    WebBrowser web;
    web.Navigate("https://example.invalid/news");
    EXPECT_EQ(web.LocationURL(), "https://example.invalid/news");
    // The second argument is the page's own address, against which relative links such as /forum
    // are resolved later.
    web.setDocumentHtml(
        "<p>News <a href=\"/forum?a=1&b=2\">forum</a><img src=\"https://example.invalid/x.png\">"
        "<img src=\"file:///etc/hostname\"></p>",
        "https://example.invalid/news");
    EXPECT_TRUE(web.toPlainText().contains("News"));
    // An invalid QVariant means that no image data was supplied, here for a remote picture and
    // below for a local file.
    EXPECT_FALSE(
        web.loadResource(QTextDocument::ImageResource, QUrl("https://example.invalid/x.png")).isValid());
    EXPECT_FALSE(web.loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
    web.followLink(QUrl("/forum?a=1&b=2"));
    bool cancelNext = true;
    web.BeforeNavigate = [&](const QString&, bool& cancel) { cancel = cancelNext; };
    // The handler cancels this one, so the forum link, followed before a handler was set, remains
    // the single request.
    web.followLink(QUrl("https://elsewhere.invalid/"));
    ASSERT_EQ(ShellRecorder::requests().size(), 1u);
    EXPECT_EQ(ShellRecorder::requests()[0].kind, ShellRequest::Url);
    EXPECT_EQ(ShellRecorder::requests()[0].target, "https://example.invalid/forum?a=1&b=2");

    QTemporaryDir dir;
    // The space and the accent check that a plain path survives being turned into a page address.
    const QString page = dir.filePath("news é.html");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<b>Local news</b>");
    f.close();
    // BeforeNavigate is still connected, so it has to let the local page through.
    cancelNext = false;
    web.Navigate(page);
    EXPECT_EQ(web.toPlainText(), "Local news");
    ShellRecorder::disable();
}

TEST(ShellRecorder, ProgramsGetArgumentVectorsAndNothingStarts) {
    ShellRecorder::enable();
    EXPECT_TRUE(Shell::StartProgram("/opt/app/Upgrader", {}, true));
    // The quote, the dollar sign and the semicolon must arrive as one untouched argument, neither
    // split nor expanded as a command line would be.
    EXPECT_TRUE(Shell::StartProgram("/usr/bin/xdg-open", {"/music/it's $HOME; rm.mp3"}));
    EXPECT_TRUE(Shell::OpenDocument("/music/a b.mp3"));
    ASSERT_EQ(ShellRecorder::requests().size(), 3u);
    EXPECT_TRUE(ShellRecorder::requests()[0].minimised);
    EXPECT_EQ(ShellRecorder::requests()[1].args, QStringList{"/music/it's $HOME; rm.mp3"});
    EXPECT_EQ(ShellRecorder::requests()[2].kind, ShellRequest::Document);
    ShellRecorder::disable();
    // Disabling also empties the record, so requests have to be read before it.
    EXPECT_TRUE(ShellRecorder::requests().empty());
}

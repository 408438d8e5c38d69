// Windows: load once on first use, controls by name and index, run-time control arrays, key preview.
#include "platform/ui/events.h"
#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sr::ui;

namespace {
class frmSample : public Form {
public:
    frmSample() : Form(QStringLiteral("frmSample")) {
        auto* b = add<lvButtons_H>(QStringLiteral("b_jingle"), 0);
        b->setUseMnemonic(false);
        b->setCaption(QStringLiteral("Rock &Roll"));
        b->Move(0, 0, 1200, 900);
        b->setBackColor(0x80FF80);
        b->setFontSize(14);
        add<lvButtons_H>(QStringLiteral("btOK"));
    }
    int loads = 0;
    int lastKey = -1;
    int keyDowns = 0;
    bool swallow = false;

protected:
    void Form_Load() override { ++loads; }
    void Form_KeyDown(int& keyCode, int) override {
        ++keyDowns;
        lastKey = keyCode;
        if (swallow)
            keyCode = 0;
    }
};
// Shows the window, active, with its key preview on.
void showPreviewing(frmSample& f) {
    f.setKeyPreview(true);
    f.Show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
}
} // namespace

TEST(Form, LoadsHiddenOnFirstUseAndRunsItsLoadHandlerOnce) {
    EXPECT_FALSE(formLoaded<frmSample>());
    frmSample& f = form<frmSample>();
    EXPECT_TRUE(formLoaded<frmSample>());
    EXPECT_EQ(f.loads, 1);
    EXPECT_FALSE(f.isVisible());
    f.Load();
    f.Show();
    EXPECT_EQ(&form<frmSample>(), &f);
    EXPECT_EQ(f.loads, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(formLoaded<frmSample>());
    frmSample& again = form<frmSample>();
    EXPECT_EQ(again.loads, 1);
    again.Unload();
    DoEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fixed tool window asks for no minimise or maximise box, and every size the program gives it, before
// and after it shows, is a size the user cannot change.
TEST(Form, AFixedToolWindowKeepsEachSizeTheProgramGivesIt) {
    Form f("frmFixed");
    f.setFixedToolWindow();
    EXPECT_EQ(f.windowType(), Qt::Tool);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    f.setWidth(6000);
    f.setHeight(3000);
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.maximumSize(), f.size());
    const QSize before = f.size();
    f.setHeight(4500); // a dialog that grows for what it shows
    EXPECT_GT(f.height(), before.height());
    EXPECT_EQ(f.minimumSize(), f.size());
    EXPECT_EQ(f.maximumSize(), f.size());
}

TEST(Form, ControlsAreFoundByNameInAnyCaseAndIndex) {
    frmSample f;
    EXPECT_NE(f.get<lvButtons_H>("B_JINGLE", 0), nullptr);
    EXPECT_EQ(f.get<lvButtons_H>("b_jingle"), nullptr); // an array needs its index
    EXPECT_NE(f.get<lvButtons_H>("btok"), nullptr);
    EXPECT_EQ(f.control("nothing"), nullptr);
    EXPECT_EQ(f.get<Form>("btOK"), nullptr); // wrong type
}

// A control looked up by a computed name that the caller needs: missing, of another kind, or an array
// element asked for without its index, it ends the program naming the window and the control.
TEST(FormDeathTest, ANeededControlThatIsMissingEndsTheProgramNamingIt) {
    EXPECT_NE(frmSample().need<lvButtons_H>(QStringLiteral("b_jingle"), 0), nullptr);
    EXPECT_DEATH(frmSample().need<lvButtons_H>(QStringLiteral("btNone")), "frmSample has no control btNone ");
    EXPECT_DEATH(frmSample().need<TextBox>(QStringLiteral("btOK")), "frmSample has no control btOK ");
    EXPECT_DEATH(frmSample().need<lvButtons_H>(QStringLiteral("b_jingle"), 3),
                 "frmSample has no control b_jingle\\(3\\)");
}

TEST(Form, ControlArrayElementsAreCreatedLikeTheFirstAndRemovedAtRunTime) {
    frmSample f;
    auto* b5 = f.loadElement<lvButtons_H>("b_jingle", 5);
    ASSERT_NE(b5, nullptr);
    EXPECT_FALSE(b5->Visible());
    EXPECT_EQ(b5->Index(), 5);
    EXPECT_DOUBLE_EQ(b5->Width(), 1200);
    EXPECT_DOUBLE_EQ(b5->FontSize(), 14);
    EXPECT_EQ(b5->BackColor(), 0x80FF80);
    EXPECT_FALSE(b5->UseMnemonic()); // a jingle button stays without access key
    EXPECT_TRUE(b5->accessKey().isNull());
    EXPECT_EQ(b5->Caption(), "Rock &Roll");
    EXPECT_EQ(f.get<lvButtons_H>("b_jingle", 5), b5);
    EXPECT_EQ(f.arrayIndexes("b_jingle"), (std::vector<int>{0, 5}));
    try {
        f.loadElement<lvButtons_H>("b_jingle", 5);
        FAIL() << "loading an existing element must fail";
    } catch (const sr::VbError& e) {
        EXPECT_EQ(e.number(), 360);
    }
    EXPECT_THROW(f.loadElement<lvButtons_H>("nothing", 1), sr::VbError);
    f.unloadElement("b_jingle", 5);
    EXPECT_EQ(f.control("b_jingle", 5), nullptr);
    EXPECT_EQ(f.arrayIndexes("b_jingle"), (std::vector<int>{0}));
    EXPECT_NE(f.loadElement<lvButtons_H>("b_jingle", 5), nullptr); // can be loaded again
}

TEST(Form, KeyPreviewSeesKeysFirstAndACleardCodeStopsThem) {
    frmSample f;
    showPreviewing(f);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* b = f.get<lvButtons_H>("btOK");
    b->show();
    b->setFocus();
    int buttonSaw = -1;
    b->KeyDown = [&](int& code, int) { buttonSaw = code; };
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(f.lastKey, 32);
    EXPECT_EQ(buttonSaw, 32);
    buttonSaw = -1;
    f.swallow = true;
    QTest::keyPress(b, Qt::Key_F2);
    EXPECT_EQ(f.lastKey, 113);
    EXPECT_EQ(buttonSaw, -1);
}

TEST(Form, KeyPreviewSeesEveryKeyOnceThoughQtGivesTheNextEventTheSameAddress) {
    frmSample f;
    showPreviewing(f);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* b = f.get<lvButtons_H>("btOK");
    b->show();
    // Every event is made in the same place, as Qt's own allocations often are.
    alignas(QKeyEvent) unsigned char room[sizeof(QKeyEvent)];
    auto deliver = [&](QWidget* to, Qt::Key key, quint64 time) {
        auto* e = new (room) QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
        e->setTimestamp(time);
        QApplication::sendEvent(to, e);
        e->~QKeyEvent();
    };
    struct Step {
        const char* what;
        QWidget* focus;
        QWidget* to;
        Qt::Key key;
        quint64 time;
    } const steps[] = {
        {"a key the focused button passes on to the window", b, b, Qt::Key_Escape, 100},
        {"the same key once the window itself has the focus", &f, &f, Qt::Key_Escape, 100},
        {"the focused button's next key", b, b, Qt::Key_F5, 200},
        {"a key sent to the window while the button keeps the focus", b, &f, Qt::Key_F5, 300},
    };
    for (const Step& s : steps) {
        s.focus->setFocus();
        const int before = f.keyDowns;
        deliver(s.to, s.key, s.time);
        EXPECT_EQ(f.keyDowns - before, 1) << s.what;
    }
}

TEST(Form, KeyPreviewLetsALetterWithoutAKeyCodeReachATextBox) {
    frmSample f;
    auto* box = f.add<TextBox>(QStringLiteral("txtName"));
    showPreviewing(f);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    box->show();
    box->editor()->setFocus();
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Eacute, QString::fromUtf8("é")}, {Qt::Key_Colon, ":"}}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box->editor(), &down);
    }
    EXPECT_EQ(box->Text(), QString::fromUtf8("é:"));
}

#include "platform/ui/check_box.h"
#include "platform/ui/control_text.h"
#include "platform/ui/events.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"

TEST(Form, CaptionsAreFilledByNameWhateverTheControl) {
    frmSample f;
    f.add<Label>("lblTitle")->setCaption("x");
    f.add<CheckBox>("ckClockEnabled", 1);
    EXPECT_TRUE(setControlCaption(f.control("lbltitle"), "Titre « été »"));
    EXPECT_TRUE(setControlCaption(f.control("ckClockEnabled", 1), "&& date"));
    EXPECT_TRUE(setControlCaption(f.control("btOK"), "Close"));
    EXPECT_TRUE(setControlCaption(&f, "  Configuration"));
    EXPECT_EQ(controlCaption(f.control("LBLTITLE")), "Titre « été »");
    EXPECT_EQ(f.get<CheckBox>("ckClockEnabled", 1)->text(), "&& date"); // Qt shows "& date"
    EXPECT_EQ(f.Caption(), "  Configuration");
    auto* t = new Timer(&f);
    bool has = true;
    EXPECT_EQ(controlCaption(f.control("nothing"), &has), QString());
    EXPECT_FALSE(has);
    (void)t;
}

TEST(Form, ModalShowWaitsUntilTheWindowIsHidden) {
    frmSample f;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(returned);
        f.Hide();
    });
    f.Show(vbModal);
    returned = true;
    EXPECT_FALSE(f.isVisible());
}

TEST(EventSafetyNet, AnErrorEscapingAHandlerIsReportedNotFatal) {
    QString reported;
    setUnhandledEventErrorHandler([&](const QString& what) { reported = what; });
    lvButtons_H b;
    b.Click = [] { throw sr::VbError(13, "Type mismatch"); };
    int after = 0;
    b.Click.connect([&] { ++after; });
    b.simulateClick();
    EXPECT_EQ(reported, "Type mismatch");
    EXPECT_EQ(after, 1); // the other handlers still run
    setUnhandledEventErrorHandler(nullptr);
}

TEST(Form, AnOwnedWindowKeepsItsControlsToItself) {
    frmSample owner;
    Form tool("frmTool");
    tool.add<lvButtons_H>("btOK")->setCaption("tool");
    tool.Show(vbModeless, &owner);
    EXPECT_EQ(tool.parentWidget(), &owner);
    EXPECT_EQ(owner.get<lvButtons_H>("btOK")->Caption(), QString()); // the owner's own button
    EXPECT_EQ(tool.get<lvButtons_H>("btOK")->Caption(), "tool");
    for (QWidget* w : owner.controls())
        EXPECT_NE(controlCaption(w), "tool");
    tool.setParent(nullptr);
}

TEST(Form, TheNameIndexFollowsRenamesMovesAndUnloads) {
    frmSample f;
    auto* host = f.add<PictureBox>("picHost");
    for (int i = 1; i <= 30; ++i)
        f.loadElement<lvButtons_H>("b_jingle", i);
    auto* b7 = f.get<lvButtons_H>("b_jingle", 7);
    ASSERT_NE(b7, nullptr);
    b7->setContainer(host); // within the window: still found
    EXPECT_EQ(f.get<lvButtons_H>("b_jingle", 7), b7);
    setControlName(b7, "b_other", 7); // renamed behind the window's back
    EXPECT_EQ(f.control("b_jingle", 7), nullptr);
    EXPECT_EQ(f.control("b_other", 7), b7);
    f.unloadElement("b_jingle", 30);
    EXPECT_EQ(f.arrayIndexes("b_jingle").size(), 29u); // 0..29 without 7
    frmSample other;
    auto* b3 = f.get<lvButtons_H>("b_jingle", 3);
    b3->setContainer(&other); // to another window: its controls now
    EXPECT_EQ(f.control("b_jingle", 3), nullptr);
    EXPECT_EQ(other.control("b_jingle", 3), b3);
}

// A window that makes way for the next hides only once that one has the focus (hidden with the focus, the
// window manager would hand it to another window for a moment); shown again meanwhile, it stays.
TEST(Form, AWindowMakingWayHidesOnceTheNextHasTheFocus) {
    Form leaving("frmLeaving"), next("frmNext");
    const auto focusOn = [](Form& f) {
        f.activateWindow();
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == f.windowHandle(); }, 5000);
    };
    leaving.Show();
    ASSERT_TRUE(focusOn(leaving));
    leaving.HideWhenCovered();
    QCoreApplication::processEvents();
    EXPECT_TRUE(leaving.isVisible()) << "hidden while it still had the focus";
    next.Show();
    ASSERT_TRUE(focusOn(next));
    EXPECT_FALSE(leaving.isVisible());

    leaving.Show();
    ASSERT_TRUE(focusOn(leaving));
    leaving.HideWhenCovered();
    leaving.Show(); // opened again before the next window took the focus
    ASSERT_TRUE(focusOn(next));
    EXPECT_TRUE(leaving.isVisible());

    // The focus already elsewhere: it hides at once.
    leaving.HideWhenCovered();
    EXPECT_FALSE(leaving.isVisible());
}

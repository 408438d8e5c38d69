// The colour picker: what each cell stores and paints, the selection a pick applies to, "Delete color",
// a click outside it, and the colour tool that opens it once the mouse button is up.
#include "tests/editing/edit_fixture.h"

#include <QCoreApplication>

#include "editing/colour_picker.h"
#include "editing/tools.h"
#include "mainwindow/colour_helpers.h"
#include "platform/ui/clock.h"
#include "platform/ui/input_state.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {

// Drives the real picker form through the editing functions, with mouse state and time set by the
// test. The picker is shown modally, so what should happen inside it is posted first and the call
// that opens it comes second; results are read once that call returns. They are checked in the
// palette's looks, on the buttons and in the saved palette file. Mouse state and the loaded form
// outlive a test, so TearDown puts them back.
class PickerTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        sr::testing::TestSettings().coColorShaded = 0x8880FF;
        for (int i = 0; i < 3; ++i)
            Assign(i, Tone("t" + std::to_string(i) + ".wav"));
    }
    void TearDown() override {
        ui::InputState::reset();
        // Picker() dereferences the loaded instance, so the check must come first; a click outside
        // leaves the form already unloaded.
        if (ui::formLoaded<editing::frmColPick>())
            Picker().Unload();
        EditFixture::TearDown();
    }
    // The picker an opening loaded.
    static editing::frmColPick& Picker() { return *ui::formInstance<editing::frmColPick>(); }
    // Runs `inside` once the picker's modal showing has started.
    static void WhileOpen(const std::function<void()>& inside) {
        // Queued, the function waits for the next event loop, which is the one the modal picker
        // runs, so it must be posted before the call that opens the picker. The asserts leave only
        // this function: if the picker is not showing, `inside` is skipped.
        QMetaObject::invokeMethod(
            qApp,
            [inside] {
                ASSERT_TRUE(ui::formLoaded<editing::frmColPick>());
                ASSERT_TRUE(Picker().isVisible());
                inside();
            },
            Qt::QueuedConnection);
    }
    // Only posts the click; the call that opens the picker has to follow.
    static void Pick(int cell) {
        WhileOpen([cell] { Picker().Color_Click(cell); });
    }
    // Saves the open palette and reads its section back as key=value lines. Matching the "=" too
    // keeps BTNCol_1 from finding BTNCol_10; a key the save left out gives "(none)".
    std::string SavedKey(const std::string& key) {
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Test");
        for (const std::string& e :
             ini::GetPrivateProfileSection("Test", sr::testing::runState().PaletteIniPath))
            if (e.rfind(key + "=", 0) == 0)
                return e.substr(key.size() + 1);
        return "(none)";
    }
    struct Colours : EditGridLinks {
        using EditGridLinks::EditGridLinks;
        void preclColorSet(int slot) override {
            editing::preclColorSet(edit, sr::testing::TestSettings(), slot);
        }
        void ResetOption() override { editing::ResetOption(edit, sr::testing::TestSettings()); }
    } colours{edit};
};

} // namespace

TEST_F(PickerTest, EachCellStoresItsColourRedFirstAndPaintsItShaded) {
    // The stored text runs red, green, blue, while the face is a number with red in the lowest
    // byte: "99CC00" gives 0x00CC99. In the third case the offset of -40 changes the face alone;
    // "FF0000" is stored unshaded.
    struct Case {
        int cell;
        std::int16_t offset;
        const char* stored;
        std::int32_t face;
    } cases[] = {
        {0, 0, "FF00FF", 0xFF00FF},
        {9, 0, "99CC00", 0x00CC99},
        {15, -40, "FF0000", mainwindow::ShadeColor(0x0000FF, -40)},
        {23, 0, "FFFFFF", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        sr::testing::TestSettings().ShadeOffsetVal = c.offset;
        Pick(c.cell);
        editing::clColorSet(edit, sr::testing::TestSettings(), 1);
        EXPECT_EQ(paletteState->looks[1].BTNCol, c.stored) << c.cell;
        EXPECT_EQ(paletteState->looks[1].FaceColor, c.face) << c.cell;
        EXPECT_EQ(Button(1)->BackColor(), c.face) << c.cell;
        EXPECT_EQ(Button(1)->ForeColor(),
                  mainwindow::GetForeColor(sr::testing::TestSettings(), theme, c.face, "jingle"))
            << c.cell;
        EXPECT_EQ(SavedKey("BTNCol_1"), c.stored) << c.cell;
        EXPECT_FALSE(Picker().isVisible());
    }
    // "Delete color" gives the default face back, which the palette file leaves out.
    Pick(24);
    editing::clColorSet(edit, sr::testing::TestSettings(), 1);
    EXPECT_EQ(paletteState->looks[1].BTNCol, "vbButtonFace");
    EXPECT_EQ(Button(1)->BackColor(), kTheme);
    EXPECT_EQ(SavedKey("BTNCol_1"), "(none)");
    // The changed flag is -1 held in an unsigned byte: 256 - 1 = 255.
    EXPECT_EQ(paletteState->PaletteChanged, 255);
}

TEST_F(PickerTest, AClickOutsideClosesItWithoutAChange) {
    paletteState->looks[0].BTNCol = "00FF00";
    WhileOpen([] {
        // Button and position, 40 pixels right of and below the frame's corner, are set before
        // time moves, so the 60 ms pass with a press outside.
        ui::InputState::setMouseButtons(Qt::LeftButton);
        const QRect r = Picker().frameGeometry();
        ui::InputState::setCursorPos(r.bottomRight() + QPoint(40, 40));
        ui::ManualTime::advance(60);
    });
    paletteState->PaletteChanged = 0;
    editing::clColorSet(edit, sr::testing::TestSettings(), 0);
    EXPECT_FALSE(ui::formLoaded<editing::frmColPick>());
    EXPECT_EQ(paletteState->looks[0].BTNCol, "00FF00");
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(paletteState->PaletteChanged, 0);
}

TEST_F(PickerTest, CtrlWithTwoTickedBoxesColoursExactlyThose) {
    form->get<ui::CheckBox>("ckJingSel", 0)->setValue(1);
    form->get<ui::CheckBox>("ckJingSel", 2)->setValue(1);
    // -1 is the engine's true. It is cleared after the opening so that later steps do not count as
    // Ctrl clicks.
    sr::testing::TestEngine().state.CtrlDown = -1;
    Pick(6);
    editing::clColorSet(edit, sr::testing::TestSettings(),
                        1); // the clicked button is not among the ticked ones
    sr::testing::TestEngine().state.CtrlDown = 0;
    EXPECT_EQ(paletteState->looks[0].BTNCol, "00FFFF");
    EXPECT_EQ(paletteState->looks[2].BTNCol, "00FFFF");
    EXPECT_NE(paletteState->looks[1].BTNCol, "00FFFF");
    // One box ticked: the clicked button alone.
    form->get<ui::CheckBox>("ckJingSel", 2)->setValue(0);
    sr::testing::TestEngine().state.CtrlDown = -1;
    Pick(0);
    editing::clColorSet(edit, sr::testing::TestSettings(), 1);
    sr::testing::TestEngine().state.CtrlDown = 0;
    EXPECT_EQ(paletteState->looks[1].BTNCol, "FF00FF");
    EXPECT_EQ(paletteState->looks[0].BTNCol, "00FFFF");
}

TEST_F(PickerTest, TheColourToolOpensThePickerOnceTheButtonIsReleased) {
    editing::ToolPress(edit, sr::testing::TestSettings(), "ckColorI");
    ASSERT_EQ(form->get<ui::lvButtons_H>("ckColorI")->BackColor(), sr::testing::TestSettings().coColorShaded);
    ui::InputState::setMouseButtons(Qt::LeftButton);
    Button(2)->simulatePress(1, 0, QPointF(1, 1));
    ui::ManualTime::advance(200);
    EXPECT_FALSE(ui::formLoaded<editing::frmColPick>() && Picker().isVisible());
    ui::InputState::setMouseButtons(Qt::NoButton);
    // Posted before the time step, since the picker opens during those 60 ms and needs the click
    // to close it.
    Pick(10);
    ui::ManualTime::advance(60);
    EXPECT_EQ(paletteState->looks[2].BTNCol, "00FF00");
    EXPECT_EQ(form->get<ui::lvButtons_H>("ckColorI")->BackColor(), kTheme);
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(mainwindow::grid().ArmedToolCode, "");

    // A button without caption cannot be coloured: the tool stays armed.
    editing::ToolPress(edit, sr::testing::TestSettings(), "ckColorI");
    // WhileOpen would fail here, because it asserts that the picker shows. This probe records an
    // opening instead, and hides the picker so that a wrong opening ends in a failed check and not
    // in an endless modal loop.
    bool opened = false;
    QMetaObject::invokeMethod(
        qApp,
        [&opened] {
            if (ui::formLoaded<editing::frmColPick>() && Picker().isVisible()) {
                opened = true;
                Picker().Hide();
            }
        },
        Qt::QueuedConnection);
    Button(7)->simulateClick(1);
    ui::ManualTime::advance(100);
    // With no modal loop to run it, the probe is still queued. It refers to `opened`, so it has to
    // run before the test ends.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(form->get<ui::lvButtons_H>("ckColorI")->BackColor(), sr::testing::TestSettings().coColorShaded);
}

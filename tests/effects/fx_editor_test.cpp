// The editor window over the real engine: what opening shows, the positions and loop points typed, slid
// and stepped with the arrow keys, the presets file, and the tab the close stores.
#include <QFileInfo>

#include "audio/slot_play.h"
#include "core/config/run_state.h"
#include "core/status_icon.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "tests/effects/fx_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshGridState>();
} // namespace

namespace sr::testing {
namespace {

using effects::TimeTriple;

// The tests share one path. Key() writes a slot's palette entries, LoadTone() then makes and loads
// its sound, so the entries must come first, and Open() shows the editor on that slot. Edits made
// through the controls reach the slot J(n) at once, which is why most checks come before OKfx()
// closes the editor. Positions are stored in bytes, and Bytes() and Seconds() convert between them
// and the times shown. The editor outlives its close, so later openings and effects::FX() find it
// still loaded.
class FxEditorTest : public FxFixture {};

// What the status icon shows.
struct IconRecorder : StatusIconView {
    // Holds the last character set. It is kept apart from the visibility, as hiding the icon does
    // not clear it.
    std::string glyph;
    // Starts hidden, so a check right after opening also passes when the editor made no call at
    // all.
    bool visible = false;
    void SetStatusCharacter(const std::string& c) override { glyph = c; }
    void SetStatusBackToPlayingColor() override {}
    void SetStatusTooltip(const std::string&) override {}
    void SetStatusVisible(bool v) override { visible = v; }
    void HidePlayModeLabels() override {}
    void StartSaveTimer() override {}
};

// Both signs depend on comparing values, not on a flag raised by the first move: band 1 moved to 2
// raises them, and moved back to 0 it takes them away again.
TEST_F(FxEditorTest, TheMarkerAndTheUnsavedGlyphFollowTheValuesNotTheMoves) {
    IconRecorder icon;
    // The view is a local registered by address, so it must be taken out again before the test
    // returns.
    SetStatusIconView(&icon);
    auto& buttons = views.buttons;
    // Looks the marker up anew on each call, since the moves below change it.
    auto marker = [&] { return buttons.state[0].markerVisible[int(audio::SlotMarker::Effects)]; };
    // The stop lies at 1 s in a tone of 2 s, so it is a real stop position and still must not
    // raise the marker.
    Key(0, "StopPos_", std::to_string(Bytes(1)));
    LoadTone(0, 2);
    effects::frmFX& f = Open(0);
    EXPECT_FALSE(marker()); // a stop position alone shows no marker
    EXPECT_FALSE(icon.visible);
    f.sldEQ[1]->simulateUserMove(2);
    EXPECT_TRUE(marker());
    EXPECT_TRUE(icon.visible);
    EXPECT_EQ(icon.glyph, "f");
    f.sldEQ[1]->simulateUserMove(0); // back to the opening value
    EXPECT_FALSE(marker());
    EXPECT_FALSE(icon.visible);
    f.pos.sec->setText("01"); // a start offset alone shows it
    EXPECT_TRUE(marker());
    // The editor closes while the recorder is still registered; the next line then removes it.
    f.OKfx();
    SetStatusIconView(nullptr);
}

TEST_F(FxEditorTest, OpeningOnAPlayingJingleAndClosingWhileThePreviewPlays) {
    // The grid's button the editor paints on its close.
    struct Grid {
        ui::Form form{QStringLiteral("frmMain")};
        // The grid is shared between tests. The constructor lends it this form and the destructor
        // withdraws it, so no pointer to a destroyed form stays behind, even when the test ends
        // early.
        Grid() { mainwindow::setGridForm(mainwindow::grid(), &form, nullptr); }
        ~Grid() { mainwindow::setGridForm(mainwindow::grid(), nullptr, nullptr); }
    } grid;
    ui::lvButtons_H* button = grid.form.add<ui::lvButtons_H>("b_jingle", 0);
    LoadTone(0, 5);
    std::int16_t velocity = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, velocity);
    Render(100);
    effects::frmFX& f = Open(0);
    // The jingle was started outside the editor, so opening has to pick up the running state:
    // playing colour on the button and position timer on.
    EXPECT_EQ(f.ckPlay->BackColor(), ui::OleColor(sr::testing::TestSettings().PlayingColor));
    EXPECT_TRUE(f.TimerPos.Enabled());
    // Play() works as a toggle: on a sounding slot it stops, and the next call starts the preview
    // again.
    f.Play(); // stops it
    Render(100);
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(f.TimerPos.Enabled());
    f.Play();
    Render(100);
    f.OKfx();
    // Closing does not stop the preview. The sound goes on, the grid's button takes the playing
    // colour, and only the editor's own position timer ends.
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(button->BackColor(), sr::testing::TestSettings().PlayingColor);
    EXPECT_FALSE(f.TimerPos.Enabled());
}

// The range is the smallest full hundred that holds the volume: 150 opens at 200 %, 300 still at
// 300 %, 301 at 400 %. The rate step counts tenths of a percent of 44100 Hz: 48510 is 10 % more,
// hence 100, and 41895 is 5 % less, hence -50.
TEST_F(FxEditorTest, OpeningShowsTheSlotNeutralAndItsRanges) {
    const struct {
        std::string fxv;
        int volm;
        const char* range;
        const char* rateLabel;
        const char* ratePercent;
        int rateStep;
        const char* eq0;
    } rows[] = {
        {"0,0,0,0,0,0,0,0,0,44100,0", 100, "100 %", "44100 Hz", " 0.0 %", 0, "0 dB"},
        {"3,0,0,0,0,0,0,0,0,48510,0", 150, "200 %", "48510 Hz", "+10.0 %", 100, "+3 dB"},
        {"-4,0,0,0,0,0,0,0,0,41895,0", 300, "300 %", "41895 Hz", "-5.0 %", -50, "-4 dB"},
        {"0,0,0,0,0,0,0,0,0,44100,0", 301, "400 %", "44100 Hz", " 0.0 %", 0, "0 dB"},
    };
    int slot = 0;
    for (const auto& r : rows) {
        Key(slot, "FXV_", r.fxv);
        Key(slot, "Volm_", std::to_string(r.volm));
        // Each slot gets a file name of its own, because the play button's caption is checked
        // against the name without its extension.
        LoadTone(slot, 2, "open" + std::to_string(slot) + ".wav");
        effects::frmFX& f = Open(slot);
        EXPECT_EQ(f.cmbRange->Text(), QString::fromLatin1(r.range)) << r.volm;
        // The slider's end follows the chosen range, so the label without its percent sign must
        // equal the maximum.
        EXPECT_EQ(f.SlideVolCh->Max(), QString::fromLatin1(r.range).remove(" %").toInt());
        EXPECT_EQ(f.SlideVolCh->Value(), r.volm);
        EXPECT_EQ(f.lblVolVal->Caption(), QString::number(r.volm) + " %");
        EXPECT_EQ(f.lblSamplerateVal->Caption(), QString::fromLatin1(r.rateLabel));
        EXPECT_EQ(f.lblSamplerateValPercent->Caption(), QString::fromLatin1(r.ratePercent));
        EXPECT_EQ(f.sldTempo[1]->Value(), r.rateStep);
        EXPECT_EQ(f.lblEQV[0]->Caption(), QString::fromLatin1(r.eq0));
        EXPECT_EQ(f.ckPlay->Caption(), QString::fromLatin1("open") + QString::number(slot));
        f.OKfx();
        ++slot;
    }
    // The slots are closed by now; the fixed labels and the slider limits are read from the editor
    // that stays loaded.
    effects::frmFX& f = effects::FX();
    EXPECT_EQ(f.lblEQ[0]->Caption(), "60 Hz");
    EXPECT_EQ(f.lblEQ[3]->Caption(), "1 kHz");
    EXPECT_EQ(f.lblEQ[4]->Caption(), "2.4 kHz");
    EXPECT_EQ(f.sldEQ[0]->Min(), -10);
    EXPECT_EQ(f.sldEQ[0]->Max(), 10);
    EXPECT_EQ(f.sldTempo[0]->Min(), -30);
    // This slider works in tenths of a percent, so 300 is the same 30 % that bounds the tempo
    // slider in whole percent.
    EXPECT_EQ(f.sldTempo[1]->Max(), 300);
    EXPECT_EQ(f.sldTempo[2]->Min(), -30);
}

// Stored values are turned into display units: reverb 1004 ms reads 1.00 s, a fade of 2500 ms is
// slider step 25 in tenths of a second, and 75.25 s is split into 1 min, 15 s and 25 hundredths.
TEST_F(FxEditorTest, OpeningTextsOfReverbFadeCueAndTempoRanges) {
    sr::testing::TestSettings().TempoMax = 120;
    Key(0, "FXV_", "0,0,0,0,0,0,0,1004,0,44100,0");
    Key(0, "FadeOut_", "2500");
    Key(0, "CueStart_", std::to_string(Bytes(75.25)));
    LoadTone(0, 90, "long.wav", 0.5);
    effects::frmFX& f = Open(0);
    EXPECT_EQ(f.lblReverbVal->Caption(), "1.00 sec.");
    EXPECT_EQ(f.sldReverb->Value(), 1004);
    EXPECT_EQ(f.lblFadeOutVal->Caption(), "02.5");
    EXPECT_EQ(f.sldFadeOut->Value(), 25);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"001", "15", "25"}));
    // The three total-time boxes joined: "001", "30" and "00" for the tone of 90 s.
    EXPECT_EQ(f.StopTxtPosMin->Text() + f.StopTxtPosSec->Text() + f.StopTxtPosCs->Text(), "0013000");
    // With a maximum of 120 the tempo slider still ends at 94 both ways. The rate slider stops at
    // -94.0 % below but reaches 120.0 % above, and the pitch slider starts at the full -120.
    EXPECT_EQ(f.sldTempo[0]->Min(), -94);
    EXPECT_EQ(f.sldTempo[0]->Max(), 94);
    EXPECT_EQ(f.sldTempo[1]->Min(), -940);
    EXPECT_EQ(f.sldTempo[1]->Max(), 1200);
    EXPECT_EQ(f.sldTempo[2]->Min(), -120);
    EXPECT_EQ(f.lblPitchVal->Caption(), "0 semitone(s)");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.digits[std::size_t(i)]->Caption(), "0");
    // Opening changes nothing: no unsaved glyph, the slot as it was.
    EXPECT_EQ(J(0).FXV, "0,0,0,0,0,0,0,1004,0,44100,0");
    f.OKfx();
    EXPECT_EQ(J(0).AutoDuck, 0);
}

// The latest start is the length less the margin: 0.05 - 0.33 is negative, so each typed start
// must end up at 0 and not below it.
TEST_F(FxEditorTest, ShortAndUndecodableFilesOpenWithoutFaults) {
    LoadTone(0, 0.05, "short.wav"); // shorter than the 0.33 s margin
    effects::frmFX& f = Open(0);
    EXPECT_EQ(f.sldPos->Value(), 0);
    f.pos.sec->setText("09");
    EXPECT_EQ(J(0).CueStart, 0);
    f.optStartEnd[1]->setValue(true);
    // A stop position of 0 means playing to the end, the only choice in a file shorter than the
    // margin.
    EXPECT_EQ(J(0).StopPos, 0);
    f.OKfx();
    WriteBytes(dir.file("broken.wav"), "RIFF not really a wave file");
    Key(1, "Path_", dir.file("broken.wav"));
    Load(1);
    // A handle of 0 is the precondition of this half: the slot has a path but no stream, and the
    // moves below must cope with that.
    ASSERT_EQ(J(1).play(), 0u);
    effects::frmFX& g = Open(1);
    g.sldEQ[0]->simulateUserMove(3);
    g.SlideVolCh->simulateUserMove(80);
    g.OKfx();
    EXPECT_EQ(TakeReportedSite(), "");
}

// The window is closed without OKfx(), and the same bookkeeping must happen: hidden, no longer
// marked open in the grid, but still loaded for the next opening.
TEST_F(FxEditorTest, TheWindowManagersCloseClosesLikeCloseDoes) {
    LoadTone(0, 2);
    effects::frmFX& f = Open(0);
    f.show();
    f.close();
    EXPECT_TRUE(effects::FXLoaded());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(mainwindow::grid().edits.FXEditorOpen, 0);
}

// The tone peaks at 0.5, so 200 % brings it exactly to full scale. The stored 250 % would reach
// 1.25, which turns the button red.
TEST_F(FxEditorTest, PeakGivesTheLoudestVolumeAndItsWarning) {
    Key(0, "Volm_", "250");
    LoadTone(0, 1, "half.wav", 0.5);
    effects::frmFX& f = Open(0);
    EXPECT_EQ(f.btMaxVol->Caption(), "Max (200)");
    EXPECT_EQ(f.btMaxVol->BackColor(), ui::OleColor(0x0000FF)); // 250 drives the peak past full scale
    f.btMaxVol->simulateClick();
    EXPECT_EQ(J(0).Volm, 200);
    // Taking over the loudest volume also narrows the range: 250 had needed 300 %, 200 fits the
    // 200 % range.
    EXPECT_EQ(f.cmbRange->Text(), "200 %");
    EXPECT_EQ(f.btMaxVol->BackColor(), ui::vbButtonFace);
    f.SlideVolCh->simulateUserMove(150);
    EXPECT_EQ(f.lblVolVal->Caption(), "150 %");
    EXPECT_EQ(J(0).Volm, 150);
    f.OKfx();
}

TEST_F(FxEditorTest, StartPositionTypedSlidAndSteppedWithTheArrows) {
    LoadTone(0, 30, "thirty.wav");
    effects::frmFX& f = Open(0);
    // The latest start lies one margin before the end.
    f.pos.min->setText("999");
    f.pos.sec->setText("99");
    f.pos.cs->setText("99");
    // 30 s less the margin of 0.33 s is 29.67 s. The boxes are rewritten to the bounded time, so
    // they agree with the stored start.
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "29", "67"}));
    EXPECT_NEAR(Seconds(J(0).CueStart), 29.67, 0.001);
    // Arrow keys carry across seconds and minutes.
    f.pos.min->setText("000");
    f.pos.cs->setText("00");
    f.pos.sec->setText("05");
    Press(f.pos.sec, Qt::Key_Up);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "06", "00"}));
    // One hundredth less than 6.00 s borrows from the seconds and gives 5.99; the two steps up
    // then carry over to 6.01.
    Press(f.pos.cs, Qt::Key_Down);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "05", "99"}));
    Press(f.pos.cs, Qt::Key_Up);
    Press(f.pos.cs, Qt::Key_Up);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "06", "01"}));
    // Left in the seconds box goes back ten seconds: 6.01 - 10 is -3.99.
    Press(f.pos.sec, Qt::Key_Left);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "00", "00"})); // -3.99 s: bounded at the beginning
    // Letters, Backspace and Delete change nothing.
    f.pos.sec->setText("07");
    Press(f.pos.sec, Qt::Key_A, "a");
    Press(f.pos.sec, Qt::Key_Backspace);
    Press(f.pos.sec, Qt::Key_Delete);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "07", "00"}));
    EXPECT_NEAR(Seconds(J(0).CueStart), 7, 0.001);
    // An emptied box is no number: nothing changes and nothing is reported.
    f.pos.sec->setText("");
    // The box is empty, yet the slot keeps its last valid start of 7 s.
    EXPECT_NEAR(Seconds(J(0).CueStart), 7, 0.001);
    EXPECT_EQ(TakeReportedSite(), "");
    f.OKfx();
    EXPECT_EQ(J(0).CueStart, Bytes(7));
}

TEST_F(FxEditorTest, MinutesCarryOnTheSpinnerToo) {
    // At 150 s the tone leaves room for a start at one minute; in a shorter one the bound would
    // hide the carry.
    LoadTone(0, 150, "long.wav");
    effects::frmFX& f = Open(0);
    f.pos.sec->setText("59");
    f.pos.upSec->step(1);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"001", "00", "00"}));
    f.OKfx();
}

// A stop must lie at least one margin after the beginning, so the typed 0.10 s becomes 0.33 s.
// Towards the end the rule differs: past 10 - 0.33 = 9.67 s the stop is dropped, not pulled back.
TEST_F(FxEditorTest, StopPositionBoundsAndClearing) {
    LoadTone(0, 10, "ten.wav");
    effects::frmFX& f = Open(0);
    // The same boxes serve both positions, and this option switches them from the start to the
    // stop.
    f.optStartEnd[1]->setValue(true);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "10", "00"})); // no stop position: the whole length
    f.pos.sec->setText("00");
    f.pos.cs->setText("10");
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "00", "33"}));
    EXPECT_NEAR(Seconds(J(0).StopPos), 0.33, 0.001);
    // The hundredths still hold 33 from the bounded time, so they are set to 00 as well before the
    // stop is exactly 5 s.
    f.pos.sec->setText("05");
    f.pos.cs->setText("00");
    EXPECT_EQ(J(0).StopPos, Bytes(5));
    // Within a margin of the end: play to the end, the typed time stays shown.
    f.pos.sec->setText("09");
    f.pos.cs->setText("80");
    // 9.80 s lies past 9.67 s, so 0 is stored, which stands for the end of the file.
    EXPECT_EQ(J(0).StopPos, 0);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "09", "80"}));
    // Typed, then the start and back: still shown and in force.
    f.pos.sec->setText("06");
    f.pos.cs->setText("00");
    // Going to the start and back reloads the boxes, which shows that the stop is kept outside
    // them.
    f.optStartEnd[0]->setValue(true);
    f.optStartEnd[1]->setValue(true);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "06", "00"}));
    EXPECT_EQ(J(0).StopPos, Bytes(6));
    // The double-click clears it: the end, the boxes show the whole length.
    f.sldPos_DblClick();
    EXPECT_EQ(J(0).StopPos, 0);
    EXPECT_EQ(Shown(f.pos), (TimeTriple{"000", "10", "00"}));
    f.OKfx();
}

// Each digit is taken up at once, so the passing value after the first one must not disturb the
// second. The rows build on one another: 5.50 s becomes 1.50, then 1.25, then 7.25, and the single
// digit 7 ends as 07.
TEST_F(FxEditorTest, AStopTimeTypedDigitByDigitIsTheTimeTyped) {
    LoadTone(0, 10, "ten.wav");
    effects::frmFX& f = Open(0);
    f.optStartEnd[1]->setValue(true);
    f.pos.sec->setText("05");
    f.pos.cs->setText("50");
    struct Case {
        ui::TextBox* box;
        const char* typed;
        TimeTriple shown;
        double stop;
    } const cases[] = {
        {f.pos.sec, "01", {"000", "01", "50"}, 1.5},
        {f.pos.cs, "25", {"000", "01", "25"}, 1.25},
        {f.pos.sec, "7", {"000", "07", "25"}, 7.25},
    };
    for (const Case& c : cases) {
        c.box->setSelStart(0); // as a click selects the box's whole text
        // Without the selection the digits would join the old text instead of replacing it.
        c.box->setSelLength(int(c.box->Text().size()));
        // Qt numbers its digit keys in sequence from Key_0, so the character's offset from '0'
        // gives the key.
        for (const char* d = c.typed; *d; ++d)
            Press(c.box, Qt::Key(Qt::Key_0 + (*d - '0')), QString(QChar(*d)));
        EXPECT_EQ(Shown(f.pos), c.shown) << "typed " << c.typed;
        EXPECT_NEAR(Seconds(J(0).StopPos), c.stop, 0.001) << "typed " << c.typed;
    }
    f.OKfx();
}

// Locked, the loop keeps its length of 2 s. A loop in at 9 s would put the end at 11 s in a file
// of 10 s, so both ends move back together, to 8 and 10 s.
TEST_F(FxEditorTest, LockedAndUnlockedLoops) {
    Key(0, "Seq_", "1");
    Key(0, "LoopIn_", std::to_string(Bytes(2)));
    Key(0, "LoopOut_", std::to_string(Bytes(4)));
    LoadTone(0, 10, "ten.wav");
    effects::frmFX& f = Open(0);
    ASSERT_EQ(f.ckLinkLILO->Value(), 1); // a loop shorter than the file opens locked
    EXPECT_TRUE(f.imgLockLoopLength->Visible());
    EXPECT_EQ(f.lblLDurSec->Caption(), "02");
    f.li.sec->setText("09");
    // Setting the text is not enough for the loop boxes; the key stroke makes the editor check
    // them.
    Press(f.li.sec, Qt::Key_0, "");
    EXPECT_EQ(J(0).LoopIn, Bytes(8));
    EXPECT_EQ(J(0).LoopOut, Bytes(10));
    EXPECT_EQ(Shown(f.li), (TimeTriple{"000", "08", "00"}));
    EXPECT_EQ(Shown(f.lo), (TimeTriple{"000", "10", "00"}));
    // Unlocked: a loop out below the loop in pulls it down.
    f.ckLinkLILO->setValue(0);
    EXPECT_FALSE(f.imgLockLoopLength->Visible());
    f.sldLO->simulateUserMove(5000); // 5 s
    EXPECT_EQ(J(0).LoopOut, Bytes(5));
    // The loop out at 5 s lies below the loop in at 8 s, so the loop in is pulled to one hundredth
    // before it. That shortest loop is what the duration shows as 01.
    EXPECT_NEAR(Seconds(J(0).LoopIn), 4.99, 1e-6);
    EXPECT_EQ(f.lblLDurCs->Caption(), "01");
    // The loop-out double-click puts the end back.
    f.sldLO_DblClick();
    EXPECT_EQ(J(0).LoopOut, Bytes(10));
    f.OKfx();
}

TEST_F(FxEditorTest, LoopInArrowBorrowsAMinute) {
    Key(0, "Seq_", "1");
    LoadTone(0, 90, "ninety.wav");
    effects::frmFX& f = Open(0);
    f.li.sec->setText("00");
    f.li.min->setText("001");
    // Both boxes are set first and checked together, so no half-typed time is judged in between.
    f.checktimeLI(); // what the key's release runs
    EXPECT_EQ(J(0).LoopIn, Bytes(60));
    Press(f.li.sec, Qt::Key_Down);
    // One second less than 1:00 has to take the minute apart: 59 s with the minutes at 000.
    EXPECT_EQ(Shown(f.li), (TimeTriple{"000", "59", "00"}));
    EXPECT_EQ(J(0).LoopIn, Bytes(59));
    Press(f.li.cs, Qt::Key_Up);
    EXPECT_EQ(Shown(f.li), (TimeTriple{"000", "59", "01"}));
    f.OKfx();
}

TEST_F(FxEditorTest, LoopFromThePaletteIsCheckedOnOpening) {
    Key(0, "Seq_", "1");
    Key(0, "LoopIn_", std::to_string(Bytes(6)));
    Key(0, "LoopOut_", std::to_string(Bytes(3))); // the end before the start
    LoadTone(0, 10, "ten.wav");
    effects::frmFX& f = Open(0);
    // The stored end of 3 s lies before the start of 6 s. The test asks only that the order is
    // right after opening, not which of the two was moved.
    EXPECT_LT(J(0).LoopIn, J(0).LoopOut);
    EXPECT_EQ(f.ckLinkLILO->Value(), 0);
    f.OKfx();
}

// No Seq entry is written, so the slot is not sequential and the loop controls give way to the
// notice.
TEST_F(FxEditorTest, NonSequentialSlotShowsTheNoticeInsteadOfTheLoopSection) {
    LoadTone(0, 2);
    effects::frmFX& f = Open(0);
    EXPECT_FALSE(f.sldLI->Visible());
    EXPECT_FALSE(f.ckLoopFadeOut->Visible());
    EXPECT_FALSE(f.btCopyStartPos->Visible());
    EXPECT_TRUE(f.lblSeqModNotice->Visible());
    f.OKfx();
}

TEST_F(FxEditorTest, FreshInstallListsTheFourPresetsSorted) {
    // No slot is opened: the list is filled by the editor itself, and with no preset chosen there
    // is nothing to add or delete.
    effects::frmFX& f = effects::FX();
    QStringList names;
    for (int i = 0; i < f.cmbFXpreset->ListCount(); ++i)
        names << f.cmbFXpreset->List(i);
    EXPECT_EQ(names, (QStringList{"Bass boost", "Reverb 1 sec", "Tempo +10%", "Treble boost"}));
    EXPECT_FALSE(f.btAddFXpreset->Enabled());
    EXPECT_FALSE(f.btDelFXpreset->Enabled());
}

// A preset must reach the slider, its label and the sounding channel alike, so the test also asks
// BASS for the values in force.
TEST_F(FxEditorTest, ChoosingAPresetAppliesItLikeTheSliders) {
    LoadTone(0, 2);
    effects::frmFX& f = Open(0);
    f.cmbFXpreset->setListIndex(f.cmbFXpreset->findText("Reverb 1 sec"));
    EXPECT_EQ(f.sldReverb->Value(), 1004);
    EXPECT_EQ(f.lblReverbVal->Caption(), "1.00 sec.");
    // The reverb time is in milliseconds, the tail below in seconds: 1004 and 1.004 are the same
    // length. The tail lets the reverb ring on after the file's own sound has ended.
    BASS_DX8_REVERB p{};
    BASS_FXGetParameters(sr::testing::TestEngine().slotTable.arrays.ReverbFX[0], &p);
    EXPECT_FLOAT_EQ(p.fReverbTime, 1004);
    EXPECT_FLOAT_EQ(p.fReverbMix, 0);
    float tail = 0;
    BASS_ChannelGetAttribute(J(0).play(), BASS_ATTRIB_TAIL, &tail);
    EXPECT_NEAR(tail, 1.004, 1e-5);
    EXPECT_TRUE(f.btDelFXpreset->Enabled());
    f.cmbFXpreset->setListIndex(f.cmbFXpreset->findText("Tempo +10%"));
    EXPECT_EQ(f.lblTempoVal->Caption(), "+10 %");
    // The second preset replaces the whole set: the reverb field falls back to 0 and the tempo
    // field becomes 10. The rate field holds the slot's real 44100 Hz.
    EXPECT_EQ(J(0).FXV, "0,0,0,0,0,0,0,0,10,44100,0");
    // A slider move clears the name and both buttons.
    f.sldEQ[2]->simulateUserMove(4);
    // After the move the values are no longer those of the preset, so its name goes, while the
    // tempo of 10 stays in the slot beside the new band value.
    EXPECT_EQ(f.cmbFXpreset->Text(), "");
    EXPECT_FALSE(f.btDelFXpreset->Enabled());
    EXPECT_EQ(J(0).FXV, "0,0,4,0,0,0,0,0,10,44100,0");
    EXPECT_EQ(f.lblEQV[2]->Caption(), "+4 dB");
    f.OKfx();
}

TEST_F(FxEditorTest, AddingUnderAnExistingNameAsksAndNoKeepsTheOldValues) {
    ui::MsgBoxScript::enable();
    // The script is shared by all tests, so answers and calls left from before are dropped; it is
    // switched off again at the end.
    ui::MsgBoxScript::clear();
    LoadTone(0, 2);
    effects::frmFX& f = Open(0);
    f.sldEQ[0]->simulateUserMove(-3);
    f.cmbFXpreset->setText("bass BOOST"); // the file does not tell letter case apart
    // The answer must be queued before the click, because the box is answered from the script
    // while the click runs.
    ui::MsgBoxScript::push(ui::vbNo);
    f.btAddFXpreset->simulateClick();
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    EXPECT_TRUE(ui::MsgBoxScript::calls()[0].prompt.contains("exists already"));
    // The stored preset still holds its own values and not the -3 set on the slider: No wrote
    // nothing.
    EXPECT_EQ(effects::FX().FXpresetsIni.ReadValue("FXP", 0, "Bass boost", ""), "7,3,1,0,0,0,0,0,0,0,0");
    // A name the file cannot hold is refused.
    f.cmbFXpreset->setText("bad[name]");
    ui::MsgBoxScript::push(ui::vbOK);
    f.btAddFXpreset->simulateClick();
    EXPECT_EQ(effects::FX().FXpresetsIni.ReadValue("FXP", 0, "bad[name]", "none"), "none");
    // A new name is stored and listed.
    f.cmbFXpreset->setText("Warm");
    f.btAddFXpreset->simulateClick();
    // Only the first band was moved, hence -3 in front. The rate field is 0, not 44100, as a
    // preset stores the rate as a change and not in hertz.
    EXPECT_EQ(effects::FX().FXpresetsIni.ReadValue("FXP", 0, "Warm", ""), "-3,0,0,0,0,0,0,0,0,0,0");
    EXPECT_GE(f.cmbFXpreset->findText("Warm"), 0);
    // Deleting asks too, and Yes is needed before the name leaves the list.
    ui::MsgBoxScript::push(ui::vbYes);
    f.btDelFXpreset->simulateClick();
    EXPECT_LT(f.cmbFXpreset->findText("Warm"), 0);
    f.OKfx();
    ui::MsgBoxScript::disable();
}

// A preset keeps the rate as tenths of a percent, a slot keeps it in hertz. So -50 gives 48000 *
// 0.95 = 45600 Hz on the first slot and 44100 * 0.95 = 41895 Hz on the second.
TEST_F(FxEditorTest, APresetMadeAt48kHzGivesTheSameShareAt44k1) {
    Sox("rate48.wav", {"synth", "1", "sine", "440", "vol", "0.3"}, 48000);
    LoadFile(0, dir.file("rate48.wav"));
    // The numbers below hold only if the slot really took its base rate from the 48 kHz file.
    ASSERT_EQ(J(0).BaseFreq, 48000);
    effects::frmFX& f = Open(0);
    f.sldTempo[1]->simulateUserMove(-50);
    EXPECT_EQ(f.lblSamplerateVal->Caption(), "45600 Hz");
    f.cmbFXpreset->setText("Slower");
    f.btAddFXpreset->simulateClick();
    EXPECT_EQ(effects::FX().FXpresetsIni.ReadValue("FXP", 0, "Slower", ""), "0,0,0,0,0,0,0,0,0,-50,0");
    f.OKfx();

    LoadTone(1, 1, "rate441.wav");
    effects::frmFX& g = Open(1);
    g.cmbFXpreset->setListIndex(g.cmbFXpreset->findText("Slower"));
    EXPECT_EQ(g.lblSamplerateVal->Caption(), "41895 Hz");
    EXPECT_EQ(g.lblSamplerateValPercent->Caption(), "-5.0 %");
    EXPECT_EQ(J(1).FXV, "0,0,0,0,0,0,0,0,0,41895,0");
    float rate = 0;
    // The channel is asked as well, so the label and the stored text cannot be right while the
    // sound is not.
    BASS_ChannelGetAttribute(J(1).play(), BASS_ATTRIB_TEMPO_FREQ, &rate);
    EXPECT_FLOAT_EQ(rate, 41895);
    g.OKfx();
}

TEST_F(FxEditorTest, ClosingWritesTheTabOnceOnly) {
    LoadTone(0, 2);
    auto stored = [] {
        // The default "missing" keeps an entry that was not written apart from a stored tab 0.
        return sr::testing::runState().SRini.ReadValue("ActiveFXTab", 0, "Settings", "missing");
    };
    effects::frmFX& f = Open(0);
    f.TabFX->setTab(1);
    f.OKfx();
    EXPECT_EQ(stored(), "1");
    const auto written = QFileInfo(QString::fromStdString(dir.file("sr.ini"))).lastModified();
    sr::testing::runState().SRini.WriteValue("Other", 0, "Settings", "",
                                             "x"); // a marker the next close must keep untouched
    const std::string before = ReadBytes(dir.file("sr.ini"));
    // The second opening closes on the same tab, so there is nothing new to store and the file
    // must stay the same byte for byte.
    Open(0).OKfx();
    EXPECT_EQ(ReadBytes(dir.file("sr.ini")), before);
    EXPECT_EQ(sr::testing::TestSettings().ActiveFXTab, 1);
    (void)written;
}

// The reset of this tab puts the volume back to 100, the stop to 0 and the fade to 0, but leaves
// the start at 1 s. The range shrinks with the volume, from 200 % to 100 %.
TEST_F(FxEditorTest, ResetOfTheVolumeTabKeepsTheStartAndClearsTheStop) {
    Key(0, "Volm_", "150");
    Key(0, "CueStart_", std::to_string(Bytes(1)));
    Key(0, "StopPos_", std::to_string(Bytes(3)));
    Key(0, "FadeOut_", "500");
    LoadTone(0, 5);
    effects::frmFX& f = Open(0);
    f.TabFX->setTab(1);
    // The boxes show the stop when the reset comes, so it is tested on the position being edited
    // at that moment.
    f.optStartEnd[1]->setValue(true);
    f.btResetBis->simulateClick();
    EXPECT_EQ(J(0).Volm, 100);
    EXPECT_EQ(J(0).StopPos, 0);
    EXPECT_EQ(J(0).FadeOut.load(), 0);
    EXPECT_EQ(J(0).CueStart, Bytes(1));
    EXPECT_EQ(f.cmbRange->Text(), "100 %");
    f.OKfx();
}

} // namespace
} // namespace sr::testing

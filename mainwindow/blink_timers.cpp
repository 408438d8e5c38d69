/*
 * Repaints the blinking parts of the main window, one handler for each timer. The first three
 * handlers flip a phase kept in the grid state and choose colours by it, walking the slots in use
 * and reading their playback state from the slot table; the last alternates the status icon's
 * caption. The warning blink paints before it flips its phase, while the control flash and the
 * fade-out lamps flip first. The control flash also ends the icon's display and stops the timer
 * passed to it as notif.
 */
#include "mainwindow/blink_timers.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/status_icon.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/remaining_display.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {
namespace {

// Skips an absent control, and a colour already shown, so ticks that change nothing set nothing.
void back(ui::PictureBox* p, std::int32_t c) {
    if (p && p->BackColor() != c)
        p->setBackColor(c);
}

} // namespace

// BlinkTarget selects what blinks: 0 the digits, 1 the slots' level bars, 2 both. With BlinkWarn
// at 0 the digits are held at RemainColor and the bars are not touched.
void TimerWarnBlink_Timer(const config::Settings& s, GridState& g, const palette::SlotLooks& looks,
                          const audio::SlotTable& table) {
    Trap("frmMain.TimerWarnBlink_Timer", [&] {
        if (s.BlinkWarn == 0) {
            SetDigitColour(g, s.RemainColor);
        } else {
            if (s.BlinkTarget == 1 || s.BlinkTarget == 2) {
                for (int i = 0; i < audio::kSlotCount; ++i) {
                    if (!InUseSlot(s, i))
                        continue;
                    auto* bar = GridSlot(g, i).JRemLev;
                    if (!bar)
                        continue;
                    const audio::JingleSlot& j = table.jingles[std::size_t(i)];
                    const palette::SlotLook& look = looks[i];
                    if (g.WarnBlinkPhase == 1) {
                        // A JRemLevPos of 0 suppresses only the lit half of the blink; the other
                        // phase still paints the background.
                        if (s.JRemLevPos != 0) {
                            if (g.BlinkTest == 1)
                                bar->setVisible(true);
                            back(bar, s.JRemLevCol);
                        }
                    } else if (s.JRemLevTrBg == 1) {
                        // The bar takes the colour of the slot behind it. The pending reload is
                        // tested last, so it wins over playing, which wins over the face colour.
                        std::int32_t c = look.FaceColor;
                        if (j.playing() != 0)
                            c = s.PlayingColor;
                        if (j.ReloadPending != 0)
                            c = s.PlayingColorAnotherPal;
                        back(bar, c);
                    } else {
                        back(bar, j.ReloadPending != 0 ? s.JRemLevColBgPl : s.JRemLevColBg);
                    }
                }
            }
            if (s.BlinkTarget == 0 || s.BlinkTarget == 2)
                SetDigitColour(g, g.WarnBlinkPhase == 1 ? s.RemainColor : s.DispBackCol);
        }
        // The phase flips even when blinking is off, so it may hold either value when blinking is
        // switched on.
        g.WarnBlinkPhase = g.WarnBlinkPhase ? 0 : 1;
    });
}

void TimerControlFlash_Timer(ui::Timer& notif, const config::Settings& s, const ThemeState& theme,
                             GridState& g, const audio::SlotTable& table) {
    Trap("frmMain.TimerControlFlash_Timer", [&] {
        g.FlashPhase = g.FlashPhase ? 0 : 1;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!InUseSlot(s, i))
                continue;
            const audio::JingleSlot& j = table.jingles[std::size_t(i)];
            // A slot without a source is skipped before its stream is queried for looping and
            // position.
            if (j.source() == 0)
                continue;
            const bool looping = audio::StreamLooping(j.source());
            const double p = double(audio::StreamPosition(j.play()));
            const std::uint8_t st = j.state();
            // The lamp flashes only strictly between the loop points; a position exactly on LoopIn
            // or LoopOut does not count.
            if (p > j.LoopIn && looping && p < j.LoopOut && st != 0 && st != 4)
                back(GridSlot(g, i).sq_Jingle, g.FlashPhase ? s.sqColorShaded : s.lpColorShaded);
        }

        auto* icon = GridControls(g).lblErr;
        if (icon && icon->Visible()) {
            if (StatusIconBlink) {
                if (g.StatusIconPhase == 1) {
                    g.StatusIconPhase = 0;
                    icon->setForeColor(s.DispBackCol);
                } else {
                    g.StatusIconPhase = 1;
                    icon->setForeColor(s.DateTimeColor);
                }
            }
            // The count is tested before it is raised: starting from 0, twenty ticks with the icon
            // visible bring it to 20 and the next one hides the icon. The caption "f" is exempt
            // and stays. The timer is disabled before the caption is cleared, since
            // TimerNotif_Timer would write "b" into an empty caption. The count is not reset here.
            if (icon->Caption() != "f" && StatusIconTicks >= 20) {
                notif.setEnabled(false);
                icon->setVisible(false);
                icon->setCaption(QString());
            }
            if (StatusIconTicks < 20)
                ++StatusIconTicks;
        }

        if (!ToggleOn(theme, GridControls(g).ckPlayStream)) {
            if (auto* t = GridControls(g).txtConDisp) {
                const QString noCo = QString::fromStdString(LangText("mStrNoCo"));
                // With the stream toggle off, another text stays for ten ticks and is replaced on
                // the eleventh, counting from 0. The mStrPla text does not wait and is replaced on
                // the same tick.
                if (t->Text() != noCo) {
                    if (g.ConnTextTicks == 10)
                        t->setText(noCo);
                    if (g.ConnTextTicks < 10)
                        ++g.ConnTextTicks;
                }
                if (t->Text() == QString::fromStdString(LangText("mStrPla")))
                    t->setText(noCo);
            }
        }
    });
}

// Blinks the three lamps of slots that are stopping and still have a source; in phase 1 each lamp
// shows its own shaded colour.
void TimerFadeOutLED_Timer(const config::Settings& s, GridState& g, const audio::SlotTable& table) {
    Trap("frmMain.TimerFadeOutLED_Timer", [&] {
        g.FadeLedPhase = g.FadeLedPhase ? 0 : 1;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!InUseSlot(s, i))
                continue;
            const audio::JingleSlot& j = table.jingles[std::size_t(i)];
            if (j.state() != audio::kPlayStopping || j.source() == 0)
                continue;
            auto* lp = GridSlot(g, i).lp_Jingle;
            auto* sq = GridSlot(g, i).sq_Jingle;
            auto* fx = GridSlot(g, i).fx_Jingle;
            if (g.FadeLedPhase == 1) {
                back(lp, s.lpColorShaded);
                back(sq, s.sqColorShaded);
                back(fx, s.fxColorShaded);
            } else if (j.LoopFadeOut == 1) {
                // For a loop fade-out the first two lamps swap colours instead of going dark, and
                // the third stays steady.
                back(lp, s.sqColorShaded);
                back(sq, s.lpColorShaded);
                back(fx, s.fxColorShaded);
            } else {
                back(lp, 0);
                back(sq, 0);
                // With Seq or Loop set, the third lamp keeps its shaded colour through both
                // phases.
                if (j.Seq == 0 && j.Loop == 0)
                    back(fx, 0);
            }
        }
    });
}

// Alternates "b" and "j"; a different caption, the empty one included, first becomes "b".
void TimerNotif_Timer(const GridState& grid) {
    Trap("frmMain.TimerNotif_Timer", [&] {
        if (auto* icon = GridControls(grid).lblErr)
            icon->setCaption(icon->Caption() != "b" ? "b" : "j");
    });
}

} // namespace sr::mainwindow

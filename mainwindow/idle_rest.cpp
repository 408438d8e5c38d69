/*
 * Slows or stops the grid's fast timers once the refresh ticks have found nothing to do for a
 * while, and brings them back when something happens. AfterRefreshTick does the resting and notes
 * in IdleRestState which timers it touched; WakeIdleTimers undoes just those. Wakes come from an
 * application-wide event filter, from a play-state count compared around the event loop's sleep,
 * and from a refresh tick that finds work. The filter also keeps the modifier flags in step with
 * the events. InstallIdleRest must run first, since it hands over the pointers the other functions
 * read.
 */
#include "mainwindow/idle_rest.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <cstdint>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/level_meters.h"
#include "audio/slot_transport.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "mainwindow/fill_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/refresh_tick.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/clock.h"
#include "platform/ui/form.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {
namespace {

bool anyResting(const IdleRestState& r) {
    return r.refresh || r.meters || r.fade || r.flash || r.place;
}

bool statusIconShown(const GridState& g) {
    auto* icon = GridControls(g).lblErr;
    return icon && icon->Visible();
}

// The loop-LED flash has nothing to do: no status icon to blink or time out, and the external source's
// status text already says "not connected".
bool flashAtRest(const ThemeState& theme, const GridState& g) {
    if (statusIconShown(g) || ToggleOn(theme, GridControls(g).ckPlayStream))
        return false;
    auto* text = GridControls(g).txtConDisp;
    return !text || text->Text() == QString::fromStdString(LangText("mStrNoCo"));
}

bool anyStopFade(const config::Settings& s, const audio::EngineShared& engine) {
    for (int i = 0; i < audio::kSlotCount; ++i)
        if (InUseSlot(s, i) && engine.slotTable.jingles[std::size_t(i)].state() == audio::kPlayStopping)
            return true;
    return false;
}

// The modifier flags from the keys held now. A modifier pressed since the last look has already been seen
// by its own key event, so only the state held now counts.
void followModifiers(GridTimers& t) {
    for (int key : {ui::vbKeyControl, ui::vbKeyShift, ui::vbKeyMenu})
        (void)ui::InputState::GetAsyncKeyState(key);
    TimerKeyModifiers_Timer(Handed(t.rest.settings), Handed(t.rest.grid), Handed(t.rest.run),
                            Handed(t.rest.engine), Handed(t.rest.modifiers));
    AfterModifierLook(t);
}

bool modifiersDiffer(const audio::EngineState& l, Qt::KeyboardModifiers m) {
    return bool(m & Qt::ControlModifier) != (l.CtrlDown != 0) ||
           bool(m & Qt::ShiftModifier) != (l.ShiftDown != 0) || bool(m & Qt::AltModifier) != (l.AltDown != 0);
}

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta;
}

// Follows the timers the last install bound it with.
class WakeFilter : public QObject {
public:
    GridTimers* timers = nullptr;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (!timers)
            return QObject::eventFilter(o, e);
        GridTimers& t = *timers;
        const IdleRestState& r = t.rest;
        if (!r.installed || r.ended || Handed(r.run).MainNotReady == 1)
            return QObject::eventFilter(o, e);
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            WakeIdleTimers(t);
            auto* k = static_cast<QKeyEvent*>(e);
            // A modifier's own key event need not carry the new state in modifiers(), so such a
            // key leads to a look whatever the flags say. For other keys a look is made only when
            // the event disagrees with the engine's flags.
            if (isModifierKey(k->key()) || modifiersDiffer(Handed(r.engine).state, k->modifiers()))
                followModifiers(t);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            WakeIdleTimers(t);
            [[fallthrough]];
        // Mere pointer movement leaves the timers resting; it only brings the modifier flags up to
        // date. Button and wheel events do both, by the fall-through.
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::HoverMove:
            if (auto* in = dynamic_cast<QInputEvent*>(e);
                in && modifiersDiffer(Handed(r.engine).state, in->modifiers()))
                followModifiers(t);
            break;
        case QEvent::ApplicationStateChange:
            // Modifiers can change while another program is in front without a key event reaching
            // this one, so the keys themselves are read.
            followModifiers(t);
            break;
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::MetaCall:
            WakeIdleTimers(t);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // The window's place is kept by the position timer, which rests with the others.
            if (o == static_cast<QObject*>(GridForm(Handed(r.grid))))
                WakeIdleTimers(t);
            break;
        default:
            break;
        }
        // The base class answers false, so the event goes on to its receiver: the filter watches
        // and swallows nothing.
        return QObject::eventFilter(o, e);
    }

    // Before the event loop sleeps: a channel started, stopped, made or freed since the last look wakes
    // the timers, whoever did it (a press, a MIDI message, the announcement, a palette load).
    void lookAtAudio() {
        if (!timers)
            return;
        IdleRestState& r = timers->rest;
        const unsigned long long now = audio::PlayStateChanges();
        if (now == r.audio)
            return;
        // The count is stored even when nothing rests, so a change seen during normal running does
        // not cause a wake later.
        r.audio = now;
        if (anyResting(r))
            WakeIdleTimers(*timers);
    }
};

} // namespace

void InstallIdleRest(const config::Settings& settings, const config::RunState& run,
                     audio::EngineShared& engine, const ThemeState& theme, GridState& grid,
                     ModifierState& modifiers, GridTimers& timers) {
    IdleRestState& r = timers.rest;
    // The wake-up filter is a child of the application, found again by its name: one per application,
    // bound to the timers of the last install.
    const QString name = QStringLiteral("sr.idleRestWakeFilter");
    if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* filter = static_cast<WakeFilter*>(app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
        if (!filter) {
            filter = new WakeFilter;
            filter->setObjectName(name);
            filter->setParent(app);
            app->installEventFilter(filter);
            if (auto* d = QAbstractEventDispatcher::instance(app->thread())) {
                QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, filter,
                                 [filter] { filter->lookAtAudio(); });
                QObject::connect(d, &QAbstractEventDispatcher::awake, filter,
                                 [filter] { filter->lookAtAudio(); });
            }
        }
        filter->timers = &timers;
    }
    // Everything starts from the defaults, which also clears ended and the settle time. The
    // play-state count is then taken as it stands, so channels started before the install do not
    // count as a change.
    r = IdleRestState{};
    r.settings = &settings;
    r.run = &run;
    r.engine = &engine;
    r.theme = &theme;
    r.grid = &grid;
    r.modifiers = &modifiers;
    r.installed = true;
    r.audio = audio::PlayStateChanges();
}

bool IdleRestInstalled(const IdleRestState& rest) {
    return rest.installed;
}

void EndIdleRest(IdleRestState& rest) {
    // This holds until the next install. Timers stay as they are at this moment, because
    // WakeIdleTimers returns before it touches them.
    rest.ended = true;
}

bool IdleTimersResting(const IdleRestState& rest) {
    return anyResting(rest);
}

void WakeIdleTimers(GridTimers& t) {
    IdleRestState& r = t.rest;
    // Reset before the early return, so input during normal running also starts the settle time
    // afresh.
    r.idleSince = -1;
    if (r.ended || !anyResting(r))
        return;
    // The pace is restored only if the interval is still the resting one, so an interval set
    // meanwhile by other code is kept. With Dispspeed 20, RefreshInterval gives 110 - 20 = 90 ms.
    if (r.refresh && t.TimerDispAndJButtons.Interval() == kRestingRefreshMs)
        t.TimerDispAndJButtons.setInterval(TimerIntervalMs(RefreshInterval(Handed(r.settings).Dispspeed)));
    // Only a timer whose flag is set is started, so one that was already off when the others went
    // to rest stays off.
    for (auto [rested, timer] :
         {std::pair{r.meters, &t.TimerVU}, std::pair{r.fade, &t.TimerFadeOutLED},
          std::pair{r.flash, &t.TimerControlFlash}, std::pair{r.place, &t.TimerMainPos}})
        if (rested && !timer->Enabled())
            timer->setEnabled(true);
    r.refresh = r.meters = r.fade = r.flash = r.place = false;
}

void AfterModifierLook(GridTimers& t) {
    const IdleRestState& r = t.rest;
    if (!r.installed || r.ended)
        return;
    // A release can happen while another program has the keyboard: while a modifier is held, the poll
    // watches for it.
    const audio::EngineState& l = Handed(r.engine).state;
    const bool held = l.CtrlDown != 0 || l.ShiftDown != 0 || l.AltDown != 0;
    ui::Timer& poll = t.TimerKeyModifiers;
    if (poll.Enabled() != held)
        poll.setEnabled(held);
}

void AfterRefreshTick(GridTimers& t) {
    IdleRestState& r = t.rest;
    if (!r.installed || r.ended)
        return;
    const config::RunState& v = Handed(r.run);
    // Done once, at the first tick after start-up is through: a key already held by then may have
    // sent its press before the filter was listening.
    if (!r.modifiersRead && v.StartupDone != 0 && v.MainNotReady == 0) {
        r.modifiersRead = true;
        followModifiers(t);
    }
    if (!RefreshFoundIdle(t.refreshTick) || v.MainNotReady == 1 || v.StartupDone == 0) {
        WakeIdleTimers(t);
        return;
    }
    const std::int64_t now = ui::Clock::tickCount();
    // The first idle tick marks the start. With kIdleSettleMs at 2000 and a start at tick count
    // 10000, a tick at 11900 returns below and one at 12000 goes on to rest the timers.
    if (r.idleSince < 0)
        r.idleSince = now;
    if (now - r.idleSince < kIdleSettleMs)
        return;
    // Each timer is judged by itself on every settled tick, so one that is still busy now can go
    // to rest later. The active() test keeps a flag from being set for a timer that was not
    // running.
    if (!r.refresh && t.TimerDispAndJButtons.active()) {
        t.TimerDispAndJButtons.setInterval(kRestingRefreshMs);
        r.refresh = true;
    }
    if (!r.meters && t.TimerVU.active() && Handed(r.engine).state.meters.AtRest) {
        t.TimerVU.setEnabled(false);
        r.meters = true;
    }
    if (!r.fade && t.TimerFadeOutLED.active() && !anyStopFade(Handed(r.settings), Handed(r.engine))) {
        t.TimerFadeOutLED.setEnabled(false);
        r.fade = true;
    }
    if (!r.place && t.TimerMainPos.active()) {
        t.TimerMainPos.setEnabled(false);
        r.place = true;
    }
    // The flash timer can come back alone when a status icon appears, while the other timers go on
    // resting.
    if (r.flash && statusIconShown(Handed(r.grid))) {
        t.TimerControlFlash.setEnabled(true);
        r.flash = false;
    } else if (!r.flash && t.TimerControlFlash.active() && flashAtRest(Handed(r.theme), Handed(r.grid))) {
        t.TimerControlFlash.setEnabled(false);
        r.flash = true;
    }
}

} // namespace sr::mainwindow

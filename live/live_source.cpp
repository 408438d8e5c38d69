/*
 * Plays one live source at a time on the tab: a network address or a recording device, chosen by
 * the text in the stream box. A press on the play button leads to SubPlayStream, which hands an
 * address to a worker thread and opens a device at once; either way the channel ends up in the
 * engine's LiveStream and is joined to the mixer. Stopping goes through StopPlayStream, whether a
 * press, the end of the stream, an error or a timer asked for it. AttachLiveSource must run first,
 * since it binds the timers, the controls and the error display to the state.
 */
#include "live/live_source.h"

#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "audio/audio_devices.h"
#include "audio/device_lists.h"
#include "audio/engine_links.h"
#include "audio/live_streams.h"
#include "audio/slot_transport.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/status_icon.h"
#include "live/stream_list.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/sync/lock.h"
#include "platform/ui/check_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"

namespace sr::live {
using mainwindow::GridControls;
using mainwindow::LangText;

// One address being opened by a worker. The worker sets handle and error, then done; a press meanwhile
// sets abandoned. The lock makes exactly one side free a handle that arrives as the press gives up.
struct UrlOpen {
    std::string url;
    bool single = false; // one output: the stream plays by itself
    sync::Mutex lock;
    // Stored with release order after handle and error are written, and loaded with acquire order
    // by the window's side, so a reader that sees true also sees both values.
    std::atomic<bool> done{false};
    // Handed to the opening call as well as tested after it, so it is set from one thread while
    // the other may be reading it.
    std::atomic<bool> abandoned{false};
    audio::StreamHandle handle = 0;
    int error = 0;
};

namespace {

// Runs for addresses only: finishUrlOpen turns the timer on, and startRecording does not, as a
// recording has no end of its own.
void watchForEnd(LiveSourceState& st, config::Settings& settings) {
    Trap("frmMain.TimerStreamEnd_Timer", [&] {
        const audio::StreamHandle live = st.context.engine.LiveStream;
        // The handle alone does not tell that a source is on: in single-output mode StopPlayStream
        // fades the stream and leaves its handle in LiveStream, so the flag is tested too.
        if (live == 0 || st.context.grid.LiveStreamOn == 0) {
            st.TimerStreamEnd.setEnabled(false);
            return;
        }
        // Stalled (waiting for data) is not the end.
        if (!audio::StreamStopped(live))
            return;
        st.TimerStreamEnd.setEnabled(false);
        StopPlayStream(st, settings, false);
    });
}

std::string urlsPath(const config::RunState& run) {
    return config::inProgramFolder(run, "urls.txt");
}

ui::ComboBox* combo(const mainwindow::GridState& g) {
    return GridControls(g).cmbStream;
}
ui::lvButtons_H* playButton(const mainwindow::GridState& g) {
    return GridControls(g).ckPlayStream;
}

void setStatus(const mainwindow::GridState& g, const std::string& text) {
    if (auto* t = GridControls(g).txtConDisp)
        t->setText(QString::fromStdString(text));
}

std::int32_t themeBack(const LiveSourceState& st) {
    return st.context.theme.ThemeBackColor;
}
std::int32_t themeFore(const LiveSourceState& st) {
    return st.context.theme.ThemeForeColor;
}

// Paints the play button for the given state. The colours are more than looks, because
// playButtonOn reads the state back from them. With MinimalView 1 the caption is the same in both
// states and only the colours differ.
void showPlayButton(const LiveSourceState& st, const config::Settings& s, bool on) {
    auto* b = playButton(st.context.grid);
    if (!b)
        return;
    b->setBackColor(on ? s.PlayingColor : themeBack(st));
    b->setForeColor(on ? s.PlayingFColor : themeFore(st));
    const std::string caption = s.MinimalView == 1 ? "z" : LangText(on ? "mckStopStream" : "mckPlayStream");
    b->setCaption(QString::fromStdString(caption));
}

// The back colour is the stored state: one that differs from the theme's counts as on. Code that
// repaints this button therefore changes what the next press does. The button turns on as soon as
// connecting starts, before there is a channel.
bool playButtonOn(const LiveSourceState& st) {
    auto* b = playButton(st.context.grid);
    return b && b->BackColor() != themeBack(st);
}

void selectWholeText(const mainwindow::GridState& g) {
    if (auto* c = combo(g); c && c->lineEdit())
        c->lineEdit()->setSelection(0, int(c->lineEdit()->text().size()));
}

// Frees the channel of the last source; a recording device other than the microphone's is released.
void freeLiveChannel(LiveSourceState& st, const config::Settings& settings) {
    // The handle and the recording flag are cleared together after the release, so a second call
    // finds 0 and returns. The microphone's device (DeviceIn) is spared because the microphone may
    // still be recording from it.
    audio::EngineState& l = st.context.engine;
    if (l.LiveStream == 0)
        return;
    audio::FreeLiveChannel(l.LiveStream, st.recording, st.LiveRecDevice != settings.DeviceIn,
                           st.LiveRecDevice);
    l.LiveStream = 0;
    st.recording = false;
}

// The level slides and the mixer entry of a source that has just opened.
void connectToMixer(const audio::AudioGraph& graph, const config::Settings& s, audio::StreamHandle h,
                    bool url) {
    // A negative FadeInSpeed is raised to 0 before the unsigned conversion; -1 would otherwise
    // become 4294967295, a fade that practically never ends.
    audio::ConnectLiveChannel(graph, h, url, s.DeviceSingleActive == 1, float(LiveLevel(s)),
                              std::uint32_t(std::max<int>(s.FadeInSpeed, 0)));
}

// The end of an address's open, on the user-interface thread.
void finishUrlOpen(LiveSourceState& st, config::Settings& s, UrlOpen& op) {
    // Called by pollOpen once the worker is done. On failure the error is shown first and
    // StopPlayStream is told to keep it, so "not connected" does not overwrite it at once.
    audio::EngineState& l = st.context.engine;
    if (op.handle == 0) {
        ErrorLive_(LangText("mError"), op.error);
        StopPlayStream(st, s, true);
        return;
    }
    l.LiveStream = op.handle;
    st.recording = false;
    connectToMixer(st.context.graph, s, op.handle, true);
    setStatus(st.context.grid, LangText("mStrPla1") + HttpForm(st.openingText) + LangText("mStrPla2"));
    UrlAdd(st, s, st.openingText);
    // Set only here and at the end of startRecording, so StreamPoint names a source that really
    // opened, while StreamChoice follows whatever is typed or picked.
    s.StreamPoint = s.StreamChoice;
    // Comes after UrlAdd, because its relisting sets the buttons' states anew through
    // EnableStreamsButtons.
    if (auto* b = GridControls(st.context.grid).btRemUrl)
        b->setEnabled(true);
    if (s.DeviceSingleActive == 1)
        audio::StartStream(op.handle);
    st.TimerStreamEnd.setEnabled(true);
}

// Tick of openPoll: brings the worker's result over to the user-interface thread, where the
// controls may be touched. It looks again at each tick until done is set, and turns itself off
// when there is no open to wait for.
void pollOpen(LiveSourceState& st, config::Settings& settings) {
    Trap("frmMain.SubPlayStream", [&] {
        if (!st.opening) {
            st.openPoll.setEnabled(false);
            return;
        }
        if (!st.opening->done.load(std::memory_order_acquire))
            return;
        st.openPoll.setEnabled(false);
        // Moving the pointer out leaves st.opening null, so Connecting is false from here on. When
        // a failed open reaches StopPlayStream, its abandonOpen then finds nothing to give up.
        const std::shared_ptr<UrlOpen> op = std::move(st.opening);
        finishUrlOpen(st, settings, *op);
    });
}

// Opens an address on a worker: first as written, then in its plain-http form when that differs (the
// same address again would only double the wait on a server that does not answer).
void startUrlOpen(LiveSourceState& st, const config::Settings& s, const std::string& text) {
    auto op = std::make_shared<UrlOpen>();
    op->url = text;
    op->single = s.DeviceSingleActive == 1;
    st.opening = op;
    st.openingText = text;
    // The worker holds its own reference to op and touches neither the state nor a control. Being
    // detached, it can outlast a press that gave up the open, and op lives until the later of the
    // two sides lets go.
    std::thread([op] {
        const audio::OpenedStream opened =
            audio::OpenLiveUrl(op->url, HttpForm(op->url), op->single, op->abandoned);
        audio::StreamHandle h = opened.handle;
        // Taken only after the slow open has returned, so abandonOpen on the user-interface thread
        // does not wait for the server. Under it, the test of abandoned and the handing over of
        // the handle are one step.
        const sync::LockGuard<sync::Mutex> hold(op->lock);
        op->error = opened.error;
        // Given up meanwhile: what was made is freed here, the window has forgotten this open.
        if (op->abandoned.load() && h != 0) {
            audio::FreeStream(h);
            h = 0;
        }
        op->handle = h;
        op->done.store(true, std::memory_order_release);
    }).detach();
    st.openPoll.setEnabled(true);
}

// Gives up a running open without waiting for the worker. If the worker took the lock first, done
// is set and the handle is freed here; if this side was first, the worker finds abandoned set and
// frees it itself. With no open running it does nothing.
void abandonOpen(LiveSourceState& st) {
    if (!st.opening)
        return;
    {
        const sync::LockGuard<sync::Mutex> hold(st.opening->lock);
        st.opening->abandoned.store(true);
        // A handle that arrived before the flag was seen is freed here.
        if (st.opening->done.load(std::memory_order_acquire) && st.opening->handle != 0)
            audio::FreeStream(st.opening->handle);
        st.opening->handle = 0;
    }
    // Must stay outside the guarded block: if the worker has already finished, this drops the last
    // reference and destroys the lock, which has to be released by then.
    st.opening.reset();
    st.openPoll.setEnabled(false);
}

// Opens a recording device by its name and starts it, all on the calling thread. An empty or
// unknown name only shows a message and leaves the button on; failures of the device itself go
// through StopPlayStream.
void startRecording(LiveSourceState& st, config::Settings& s, const std::string& text) {
    audio::EngineState& l = st.context.engine;
    const auto& names = st.context.graph.InDevNames;
    if (std::find(names.begin(), names.end(), text) == names.end() || text.empty()) {
        setStatus(st.context.grid, LangText("mStrNoAd"));
        return;
    }
    auto* c = combo(st.context.grid);
    int index = -1;
    for (int i = 0; c && i < c->ListCount() && index < 0; ++i)
        if (c->List(i).toStdString() == text)
            index = i;
    const int count = c ? c->ListCount() : 0;
    // The device names are the last entries of the list, so the device number is counted from
    // where they begin. With 10 entries and 3 devices they begin at 7, and entry 8 gives 8 - (10 -
    // 3) = 1, the second device.
    const int device = index - (count - int(names.size()));
    // The index is -1 when a known name is not in the list, as in single-output mode, which lists
    // no devices. The device number is negative when the text matched an entry above the device
    // names.
    if (index < 0 || device < 0) {
        setStatus(st.context.grid, LangText("mStrNoAd"));
        return;
    }
    // Stored before the device is opened, because the failure path below and freeLiveChannel
    // compare it with DeviceIn to decide on the release.
    st.LiveRecDevice = std::int16_t(device);
    // A device already in use (the microphone's) is recorded from as it is.
    if (const int error = audio::OpenRecordDevice(device); error != 0) {
        ErrorLive_(LangText("mError"), error);
        StopPlayStream(st, s, true);
        return;
    }
    setStatus(st.context.grid, LangText("mStrPla1") + text + LangText("mStrPla2"));
    int error = 0;
    const audio::StreamHandle rec = audio::StartRecording(error);
    if (rec == 0) {
        ErrorLive_(LangText("mError"), error);
        // StopPlayStream cannot release the device here: LiveStream is still 0, and
        // freeLiveChannel returns at once on 0. The device just opened is therefore given back
        // now, unless it is the microphone's.
        if (st.LiveRecDevice != s.DeviceIn)
            audio::ReleaseRecordDevice();
        StopPlayStream(st, s, true);
        return;
    }
    l.LiveStream = rec;
    st.recording = true;
    connectToMixer(st.context.graph, s, rec, false);
    s.StreamPoint = s.StreamChoice;
}

// Runs for typing and for picking alike, so StreamChoice holds the box's current text, which
// ListPlayStreams later looks for to restore the selection.
void comboChanged(const mainwindow::GridState& g, config::Settings& settings) {
    Trap("frmMain.cmbStream_Change", [&] {
        auto* c = combo(g);
        if (!c)
            return;
        if (c->lineEdit())
            c->lineEdit()->setCursorPosition(int(c->lineEdit()->text().size()));
        settings.StreamChoice = c->Text().toStdString();
        EnableStreamsButtons(g);
    });
}

// What ErrorLive_ writes on the tab.
class TabView : public LiveSourceView {
public:
    TabView(LiveSourceState& state, config::Settings& settings) : m_state(state), m_settings(settings) {}
    void SetConnectionDisplay(const std::string& text) override {
        setStatus(m_state.context.grid, text);
        // Each error stands for the flash timer's ten ticks before "not connected" comes back, not
        // only the first one after the start.
        m_state.context.grid.ConnTextTicks = 0;
    }
    // The live:: is needed: inside the class the plain name finds this one-argument member and
    // hides the free function.
    void StopPlayStream(bool keepDisplay) override { live::StopPlayStream(m_state, m_settings, keepDisplay); }

private:
    LiveSourceState& m_state;
    config::Settings& m_settings;
};

} // namespace

// The volume is a percentage and the coefficient multiplies it: a coefficient of 3 with the volume
// at 50 gives 3 * (50 * 0.01) = 1.5, so the level can exceed 1.
double LiveLevel(const config::Settings& s) {
    return s.CoefVolLive.toNumber() * (s.VolLive.toNumber() * 0.01);
}

// True from startUrlOpen until pollOpen takes the result or abandonOpen gives it up. A recording
// is opened within one call and does not pass through this state.
bool Connecting(const LiveSourceState& st) {
    return st.opening != nullptr;
}

// The play button as a toggle with three cases: a press while connecting gives up at once, a press
// while playing starts a fade-out, and a press while off starts the source named in the box. An
// empty box does nothing, whatever the state.
void SubPlayStream(LiveSourceState& st, config::Settings& s) {
    Trap("frmMain.SubPlayStream", [&] {
        st.context.grid.edits.LastCtrlName = "ckPlayStream";
        auto* c = combo(st.context.grid);
        if (!c || c->Text().isEmpty())
            return;
        if (playButtonOn(st)) {
            if (Connecting(st)) {
                abandonOpen(st);
                StopPlayStream(st, s, false);
                return;
            }
            audio::FadeOutStream(st.context.engine.LiveStream,
                                 std::uint32_t(std::max<int>(s.FadeOutSpeed, 0)));
            // The button stays on and LiveStreamOn stays -1 during the fade. The timer calls
            // StopPlayStream once the channel no longer plays; stopping here would free the
            // channel and cut the fade short.
            st.TimerFadOutLive.setEnabled(true);
            return;
        }
        st.context.grid.LiveStreamOn = -1;
        setStatus(st.context.grid, LangText("mStrCon"));
        showPlayButton(st, s, true);
        // Locked while the source is on, so the text shown remains that of the source;
        // StopPlayStream unlocks it.
        c->setEnabled(false);
        if (c->lineEdit())
            c->lineEdit()->setSelection(0, 0);
        const std::string text = c->Text().toStdString();
        // After a stop in single-output mode the faded stream is still in LiveStream. It is freed
        // here, before the new source's handle takes its place and the old one is lost.
        freeLiveChannel(st, s);
        if (IsStreamAddress(text))
            startUrlOpen(st, s, text);
        else
            startRecording(st, s, text);
    });
}

// Brings the tab back to its stopped state from wherever it is: connecting, playing, fading or
// already stopped. It may run with no source at all, as the start-up timer does. With keepError
// true the display keeps the text already there.
void StopPlayStream(LiveSourceState& st, const config::Settings& s, bool keepError) {
    Trap("frmMain.StopPlayStream", [&] {
        abandonOpen(st);
        // Both timers lead to this method, so both are turned off whichever of them called; one
        // left running could act on the next source.
        st.TimerFadOutLive.setEnabled(false);
        st.TimerStreamEnd.setEnabled(false);
        showPlayButton(st, s, false);
        if (!keepError)
            setStatus(st.context.grid, LangText("mStrNoCo"));
        if (auto* c = combo(st.context.grid)) {
            c->setEnabled(true);
            selectWholeText(st.context.grid);
        }
        // In single-output mode the stream is only faded here and its handle kept; the next start
        // frees it. Otherwise the channel is freed at once, the fade having been waited for by
        // TimerFadOutLive where there was one.
        if (s.DeviceSingleActive != 0) {
            audio::FadeOutStream(st.context.engine.LiveStream,
                                 std::uint32_t(std::max<int>(s.FadeOutSpeed, 0)));
        } else {
            freeLiveChannel(st, s);
        }
        st.context.grid.FlashPhase = 0;
        st.context.grid.LiveStreamOn = 0;
    });
}

// Rebuilds the box from the address file, followed by the recording devices. The devices must stay
// the last entries, because startRecording works out the device number from their distance to the
// end.
void ListPlayStreams(LiveSourceState& st, const config::Settings& s) {
    Trap("frmMain.ListPlayStreams", [&] {
        auto* c = combo(st.context.grid);
        if (!c)
            return;
        // Keeps the refill from reaching comboChanged, which would overwrite StreamChoice with a
        // passing text before the search below compares against it. The buttons are then updated
        // by a direct call.
        c->blockSignals(true);
        c->Clear();
        std::vector<std::string> lines;
        if (ReadUrlLines(urlsPath(st.context.run), lines))
            for (const std::string& e : StreamEntries(JoinLines(lines)))
                c->AddItem(QString::fromStdString(e));
        if (s.DeviceSingleActive == 0) {
            c->AddItem(QString::fromStdString(SeparatorLine()));
            std::string header = LangText("mixlblAudioDev");
            c->AddItem(QString::fromStdString("        " +
                                              (header.empty() ? std::string("Audio devices") : header)));
            c->AddItem(QString::fromStdString(MacronLine()));
            for (const std::string& name : st.context.graph.InDevNames)
                c->AddItem(QString::fromStdString(name));
        }
        // The first entry equal to StreamChoice wins; with no match the index stays -1 and no
        // entry is selected.
        int select = -1;
        for (int i = 0; i < c->ListCount() && select < 0; ++i)
            if (c->List(i).toStdString() == s.StreamChoice)
                select = i;
        c->setListIndex(select);
        c->blockSignals(false);
        EnableStreamsButtons(st.context.grid);
        st.LastStreamUrl = c->Text().toStdString();
    });
}

void EnableStreamsButtons(const mainwindow::GridState& g) {
    Trap("frmMain.EnableStreamsButtons", [&] {
        auto* c = combo(g);
        if (!c)
            return;
        std::vector<std::string> entries;
        entries.reserve(std::size_t(c->ListCount()));
        for (int i = 0; i < c->ListCount(); ++i)
            entries.push_back(c->List(i).toStdString());
        std::string input = LangText("mixFrmInput");
        if (input.empty())
            input = "Input device";
        // The box can be typed in, so the list index may still point at an entry whose text has
        // since been edited. Picking entry 3 and then typing one more letter gives -1, not 3.
        const int selected =
            c->ListIndex() >= 0 && c->List(c->ListIndex()) == c->Text() ? c->ListIndex() : -1;
        const StreamButtons b = StreamButtonsFor(entries, selected, c->Text().toStdString(), input);
        if (auto* p = GridControls(g).ckPlayStream)
            p->setEnabled(b.play);
        if (auto* m = GridControls(g).ckMixByTa)
            m->setEnabled(b.mix);
        if (auto* r = GridControls(g).btRemUrl)
            r->setEnabled(b.remove);
    });
}

// Adds an address that has opened to the file, once. LastStreamUrl spares reading the file when
// the same address is opened again; it is set only after the address was found or written, so a
// failed attempt is repeated at the next open.
void UrlAdd(LiveSourceState& st, const config::Settings& settings, const std::string& url) {
    Trap("UrlAdd (live/live_source.cpp)", [&] {
        if (url == st.LastStreamUrl)
            return;
        std::vector<std::string> lines;
        if (!ReadUrlLines(urlsPath(st.context.run), lines))
            throw std::runtime_error("urls.txt cannot be read");
        if (std::find(lines.begin(), lines.end(), url) != lines.end()) {
            st.LastStreamUrl = url;
            return;
        }
        if (!AppendUrlLine(urlsPath(st.context.run), url))
            throw std::runtime_error("urls.txt cannot be written");
        st.LastStreamUrl = url;
        // The order matters: the new line was appended at the end, so the file is sorted before
        // the list is filled from it.
        SortURLs(st.context.run);
        ListPlayStreams(st, settings);
    });
}

void SortURLs(const config::RunState& run) {
    std::vector<std::string> lines;
    if (!ReadUrlLines(urlsPath(run), lines))
        return;
    const std::vector<std::string> sorted = SortUrlLines(lines);
    // A file already in order is not written again.
    if (sorted != lines)
        WriteUrlLines(urlsPath(run), sorted);
}

void btRemUrl_MouseUp(LiveSourceState& st, config::Settings& settings) {
    Trap("frmMain.btRemUrl_MouseUp", [&] {
        st.context.grid.edits.LastCtrlName = "btRemUrl";
        auto* c = combo(st.context.grid);
        if (!c || c->Text().isEmpty())
            return;
        const std::string source = c->Text().toStdString();
        // The second button, No, is the default, so pressing Enter by habit removes nothing.
        const int answer = ui::MsgBox(QString::fromStdString(LangText("mMsRemUrl") + " " + source),
                                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, "Stingrack",
                                      mainwindow::GridForm(st.context.grid));
        if (answer != ui::vbYes)
            return;
        // The button also counts as on while connecting, so this gives up an open in progress too;
        // its success would put the address back into the file through UrlAdd.
        if (playButtonOn(st))
            StopPlayStream(st, settings, false);
        std::vector<std::string> lines;
        if (!ReadUrlLines(urlsPath(st.context.run), lines))
            return;
        if (!WriteUrlLines(urlsPath(st.context.run), RemoveUrlLines(lines, source)))
            throw std::runtime_error("urls.txt cannot be written");
        c->Clear();
        audio::ListInDev(st.context.engineShared, settings, st.context.run.SRini);
    });
}

// Steps the coefficient through 1 to 8 in a ring: buttons 2 and 4 step down, others up. From 8 a
// step up gives 9, which becomes 1; from 1 a step down gives 0, which becomes 8.
void btCoefVolLive_MouseUp(const LiveSourceState& st, config::Settings& s, int button) {
    Trap("frmMain.btCoefVolLive_MouseUp", [&] {
        int coef = int(s.CoefVolLive.toNumber());
        coef += button == 2 || button == 4 ? -1 : 1;
        if (coef < 1)
            coef = 8;
        if (coef > 8)
            coef = 1;
        s.CoefVolLive = config::SettingVariant::fromNumber(coef);
        if (auto* b = GridControls(st.context.grid).btCoefVolLive)
            b->setCaption(QString("x%1").arg(coef));
        const int position = GridControls(st.context.grid).SlideVolLive
                                 ? GridControls(st.context.grid).SlideVolLive->Value()
                                 : 0;
        // Shows the product of both controls: x3 with the slider at 40 reads "120 %".
        if (auto* l = GridControls(st.context.grid).lblVolLive)
            l->setCaption(QString("%1 %").arg(coef * position));
        // LiveLevel reads CoefVolLive from the settings, so the new value has to be stored before
        // this call.
        audio::SlideLevel(st.context.engine.LiveStream, float(LiveLevel(s)), 50);
    });
}

void SlideVolLive_Scroll(LiveSourceState& st, config::Settings& s, int position) {
    Trap("frmMain.SlideVolLive_Scroll", [&] {
        st.context.grid.edits.LastCtrlName = "SlideVolLive";
        const double coef = s.CoefVolLive.toNumber();
        if (auto* l = GridControls(st.context.grid).lblVolLive)
            l->setCaption(QString("%1 %").arg(coef * position));
        // Worked out from position and not through LiveLevel, because VolLive holds the old value
        // until the next line. A coefficient of 2 at position 75 gives 1.5.
        audio::SlideLevel(st.context.engine.LiveStream, float(coef * (position * 0.01)), 10);
        s.VolLive = config::SettingVariant::fromNumber(position);
    });
}

void SlideVolLive_DblClick(LiveSourceState& st, config::Settings& settings) {
    Trap("frmMain.SlideVolLive_DblClick", [&] {
        if (auto* slider = GridControls(st.context.grid).SlideVolLive)
            slider->setValue(100);
        // Called directly and outside the test, so the label, the level and the setting go to 100
        // even when the tab has no slider.
        SlideVolLive_Scroll(st, settings, 100);
    });
}

void ckMixByTa_MouseDown(LiveSourceState& st, const config::Settings& s) {
    Trap("frmMain.ckMixByTa_MouseDown", [&] {
        st.context.grid.edits.LastCtrlName = "ckMixByTa";
        auto* c = combo(st.context.grid);
        auto* b = GridControls(st.context.grid).ckMixByTa;
        if (!c || !b || c->Text().isEmpty())
            return;
        // As with the play button, the back colour is the toggle's state: one that differs from
        // the theme's means on, and the press then paints it off.
        const bool on = b->BackColor() != themeBack(st);
        b->setBackColor(on ? themeBack(st) : s.taColorShaded);
        b->setForeColor(on ? themeFore(st)
                           : mainwindow::GetForeColor(s, st.context.theme, s.taColorShaded, ""));
    });
}

void StreamCaretToEnd(const mainwindow::GridState& g) {
    if (auto* c = combo(g); c && c->lineEdit())
        c->lineEdit()->setCursorPosition(int(c->lineEdit()->text().size()));
}

// Stops the live source after ms, once: the timer's tick turns itself off before calling
// StopPlayStream. A value of 0 or below is raised to 1, and a call while it is running sets a new
// interval.
void StartAutoMixStreamTimer(LiveSourceState& st, int ms) {
    st.TimerAutoMixStreamByTA.setInterval(std::max(ms, 1));
    st.TimerAutoMixStreamByTA.setEnabled(true);
}

// Binds the tab to its state. The handlers and ticks keep plain pointers to state and settings, so
// both must outlive the timers and controls. Controls that do not exist yet are skipped and stay
// without a handler, so the tab has to be built first.
void AttachLiveSource(LiveSourceState& state, config::Settings& settings) {
    LiveSourceState* st = &state;
    config::Settings* s = &settings;
    static std::unique_ptr<TabView> view;
    // Held in a static because SetLiveSourceView is given a bare pointer; the view has to live on
    // after this function returns. A second attach replaces it with one for the new state.
    view = std::make_unique<TabView>(state, settings);
    SetLiveSourceView(view.get());
    state.openPoll.Tick = [st, s] { pollOpen(*st, *s); };
    state.TimerStreamEnd.Tick = [st, s] { watchForEnd(*st, *s); };
    state.TimerFadOutLive.Tick = [st, s] {
        Trap("frmMain.TimerFadOutLive_Timer", [&] {
            // Still fading: look again at the next tick. Only when the channel has fallen silent
            // is it stopped and the tab reset.
            if (audio::StreamPlaying(st->context.engine.LiveStream))
                return;
            st->TimerFadOutLive.setEnabled(false);
            StopPlayStream(*st, *s, false);
        });
    };
    state.TimerAutoMixStreamByTA.Tick = [st, s] {
        st->TimerAutoMixStreamByTA.setEnabled(false);
        StopPlayStream(*st, *s, false);
    };
    // On at design: the tab starts in Stopped shortly after the window loads.
    state.TimerAutoMixStreamByTA.setInterval(50);
    state.TimerAutoMixStreamByTA.setEnabled(true);

    if (auto* b = playButton(state.context.grid))
        b->MouseUp = [st, s](int, int, float, float) { SubPlayStream(*st, *s); };
    if (auto* b = GridControls(state.context.grid).btRemUrl)
        b->MouseUp = [st, s](int, int, float, float) { btRemUrl_MouseUp(*st, *s); };
    if (auto* b = GridControls(state.context.grid).btCoefVolLive)
        b->MouseUp = [st, s](int button, int, float, float) { btCoefVolLive_MouseUp(*st, *s, button); };
    if (auto* b = GridControls(state.context.grid).ckMixByTa)
        b->MouseDown = [st, s](int, int, float, float) { ckMixByTa_MouseDown(*st, *s); };
    if (auto* slider = GridControls(state.context.grid).SlideVolLive) {
        slider->Scroll = [st, s](int position) { SlideVolLive_Scroll(*st, *s, position); };
        slider->DblClick = [st, s] { SlideVolLive_DblClick(*st, *s); };
    }
    // Only the value 1 counts as ticked; another value of the box is stored as 0.
    if (auto* box = GridControls(state.context.grid).ckAutoDuckLive)
        box->Click = [box, s] { s->LiveAutoDuck = box->Value() == 1 ? 1 : 0; };
    if (auto* box = GridControls(state.context.grid).ckNoAutomixLive)
        box->Click = [box, s] { s->NoAutomixLive = box->Value() == 1 ? 1 : 0; };
    if (auto* c = combo(state.context.grid)) {
        c->Change = [st, s] { comboChanged(st->context.grid, *s); };
        c->Click = [st, s] { comboChanged(st->context.grid, *s); };
        c->GotFocus = [st] {
            st->context.grid.edits.LastCtrlName = "CmbStream";
            if (auto* f = mainwindow::GridForm(st->context.grid))
                f->setKeyPreview(false);
        };
        // Undoes what GotFocus did; without it the window would go on missing its shortcut keys
        // after the box is left.
        c->LostFocus = [st] {
            if (auto* f = mainwindow::GridForm(st->context.grid))
                f->setKeyPreview(true);
        };
        // The box takes the keys while an address is typed, but STOP ALL and the tab keys type nothing
        // into an address: they stay the window's.
        // The window's own handler, with the state its attach bound it to.
        c->KeyDown = [st](int& key, int shift) {
            // The function keys have consecutive codes, so F1 + 4 to F1 + 7 are F5 to F8. These
            // and Escape are passed on by hand, because the form's key preview is off while the
            // box has the focus.
            if (key == ui::vbKeyEscape || (key >= ui::vbKeyF1 + 4 && key <= ui::vbKeyF1 + 7))
                if (auto* f = mainwindow::GridForm(st->context.grid))
                    f->KeyDown.raise(key, shift);
        };
    }
}

} // namespace sr::live

#pragma once
// The live source of the "Play stream" tab: a stream address or a recording device played into the
// players' mixer, its start, fade-out and stop, its level controls and options, the source selector with
// its list from urls.txt, and the removal of an address.
//
// A stream address opens on a worker thread: the window goes on drawing and answering while the server
// is reached, a press meanwhile gives up the connection, and the result is taken up by a 50 ms poll.
//
// Thread contract: user-interface thread only (the worker only opens the stream and hands its handle over).
#include <cstdint>
#include <memory>
#include <string>

#include "live/live_context.h"
#include "platform/ui/timer.h"

namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config

namespace sr::live {

struct LiveSourceState;

// Connects the tab's controls on the grid's window to `state` and binds its timers; call once the window
// exists. The tab reads and changes `settings` (the player's, app/'s one object: the source chosen, the
// live level, single-output mode, the fade speeds, the colours) as each handler runs, so a change made in
// the settings window acts at once; the procedures below are handed the same objects.
void AttachLiveSource(LiveSourceState& state, config::Settings& settings);

void SubPlayStream(LiveSourceState& state, config::Settings& settings); // the press of ckPlayStream
void StopPlayStream(LiveSourceState& state, const config::Settings& settings,
                    bool keepError); // back to Stopped; keepError keeps the status line's text
void ListPlayStreams(LiveSourceState& state, const config::Settings& settings); // refills the selector
void EnableStreamsButtons(const mainwindow::GridState& grid); // the tab's buttons on `grid`'s window
void UrlAdd(LiveSourceState& state, const config::Settings& settings,
            const std::string& url);        // records an address that has just played
void SortURLs(const config::RunState& run); // the clean-up of urls.txt after an update
void btRemUrl_MouseUp(LiveSourceState& state, config::Settings& settings);
void btCoefVolLive_MouseUp(const LiveSourceState& state, config::Settings& settings, int button);
void SlideVolLive_Scroll(LiveSourceState& state, config::Settings& settings, int position);
void SlideVolLive_DblClick(LiveSourceState& state, config::Settings& settings);
void ckMixByTa_MouseDown(LiveSourceState& state, const config::Settings& settings);
// The caret to the end of the selector's text on `grid`'s window (start-up).
void StreamCaretToEnd(const mainwindow::GridState& grid);
// Fades under way elsewhere (auto mix, the time announcement) end with a stop after `ms`.
void StartAutoMixStreamTimer(LiveSourceState& state, int ms);

// The live level: CoefVolLive x VolLive %, 0 to 8.
double LiveLevel(const config::Settings& settings);
// True while an address is being opened.
bool Connecting(const LiveSourceState& state);

struct UrlOpen;
class frmMixer;
class MixerLinks;
// What the tab keeps between presses: the recording device, whether the source playing is a recording
// channel, the last address played, an address being opened and the tab's timers (AttachLiveSource binds
// them); the audio-devices window and what it reaches of the settings dialog; and the other subsystems'
// state both read and change. app/ builds the program's one, on the user-interface thread, with its links,
// and hands it to the tab, the window's opener and the callers of the procedures above.
struct LiveSourceState {
    LiveSourceState(const LiveContext& liveContext, MixerLinks& links)
        : context(liveContext), mixerLinks(links) {}
    LiveContext context;
    MixerLinks& mixerLinks;
    // The audio-devices window, made on first use (Mixer) and never freed: its texts outlive this state.
    frmMixer* mixer = nullptr;
    std::int16_t LiveRecDevice = 0;
    bool recording = false; // the source now in LiveStream is a recording channel
    std::string LastStreamUrl;
    // Pending opens outlive the window: a worker still connecting at the end keeps only its own record.
    std::shared_ptr<UrlOpen> opening;
    std::string openingText; // the source text as typed, for the status line and the list
    ui::Timer TimerFadOutLive{nullptr, 100, false};
    ui::Timer TimerAutoMixStreamByTA{nullptr, 50, false};
    // Takes up the result of an address being opened.
    ui::Timer openPoll{nullptr, 50, false};
    // A finite stream's end, seen while its source is on: the tab goes back to Stopped as after a press.
    ui::Timer TimerStreamEnd{nullptr, 250, false};
};

} // namespace sr::live

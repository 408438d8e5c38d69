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

#include "platform/ui/timer.h"

namespace sr::config {
struct Settings;
}

namespace sr::live {

// Connects the tab's controls on the grid's window and binds the timers; call once the window exists.
// The tab reads and changes `settings` (the player's, app/'s one object: the source chosen, the live
// level, single-output mode, the fade speeds, the colours) as each handler runs, so a change made in the
// settings window acts at once; the procedures below are handed the same object.
void AttachLiveSource(config::Settings& settings);

void SubPlayStream(config::Settings& settings);                        // the press of ckPlayStream
void StopPlayStream(const config::Settings& settings, bool keepError); // back to Stopped; keepError keeps
                                                                       // the status line's text
void ListPlayStreams(const config::Settings& settings);                // refills the selector
void EnableStreamsButtons();
void UrlAdd(const config::Settings& settings,
            const std::string& url); // records an address that has just played
void SortURLs();                     // the clean-up of urls.txt after an update
void btRemUrl_MouseUp(config::Settings& settings);
void btCoefVolLive_MouseUp(config::Settings& settings, int button);
void SlideVolLive_Scroll(config::Settings& settings, int position);
void SlideVolLive_DblClick(config::Settings& settings);
void ckMixByTa_MouseDown(const config::Settings& settings);
// The caret to the end of the selector's text (start-up).
void StreamCaretToEnd();
// Fades under way elsewhere (auto mix, the time announcement) end with a stop after `ms`.
void StartAutoMixStreamTimer(int ms);

// The live level: CoefVolLive x VolLive %, 0 to 8.
double LiveLevel(const config::Settings& settings);
// True while an address is being opened.
bool Connecting();

ui::Timer& TimerFadOutLive();
ui::Timer& TimerAutoMixStreamByTA();

struct UrlOpen;
class MixerLinks;
// What the tab keeps between presses: the recording device, whether the source playing is a recording
// channel, the last address played, an address being opened and the tab's timers (AttachLiveSource binds
// them), and what the audio-devices window reaches of the settings dialog. app/ builds the program's one,
// on the user-interface thread, with its links.
struct LiveSourceState {
    MixerLinks* mixerLinks = nullptr;
    std::int16_t LiveRecDevice = 0;
    bool recording = false; // the source now in LiveStream is a recording channel
    std::string LastStreamUrl;
    std::shared_ptr<UrlOpen> opening;
    std::string openingText; // the source text as typed, for the status line and the list
    ui::Timer TimerFadOutLive{nullptr, 100, false};
    ui::Timer TimerAutoMixStreamByTA{nullptr, 50, false};
    // Takes up the result of an address being opened.
    ui::Timer openPoll{nullptr, 50, false};
    // A finite stream's end, seen while its source is on: the tab goes back to Stopped as after a press.
    ui::Timer TimerStreamEnd{nullptr, 250, false};
};
// nullptr goes back to the subsystem's own.
void InstallLiveSourceState(LiveSourceState* state);
LiveSourceState* InstalledLiveSourceState();

} // namespace sr::live

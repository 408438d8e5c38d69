#pragma once
// The big display's layout and its mouse actions: the lines below the digits by option (palette name,
// MIDI line), the digit row, the hundredths digit by window width, the play-mode icons and the VU source
// indicator, the status icon's click (save the palette, open the forum's notifications) and the press on
// the display (palette-name line on or off, the date held in minimal view). The arithmetic is pure; the
// rest acts on the main window. UI thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::audio {
struct EngineShared;
struct EngineState;
} // namespace sr::audio

namespace sr::ui {
class Form;
}

namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct GridTimers;
struct MainValues;
struct ThemeState;

// The window's outer width from which the hundredths digit fits beside the others (CSecFits 255).
inline constexpr double kHundredthsFitWidth = 13245;
bool HundredthsFit(double outerWidth);
// Whether lblPosMisC shows: hundredths on and fitting, or minimal view.
bool HundredthsShown(bool dispCSec, bool fits, bool minimalView);

// The lines under the digits in the normal view (twips, relative to the display).
struct DisplayLines {
    double paletteTop = 705, dateTop = 0, timeTop = 0, messageTop = 0, midiDeviceTop = 0, midiIconTop = 0;
    double led0Top = 0, led0Left = 0, led1Top = 0, led1Left = 0;
    double height = 0; // the display's height
    double togglesTop = 0, togglesHeight = 0;
};
// `panelHeight`: fraPanel's height, for the toggles under the display.
DisplayLines ComputeDisplayLines(bool paletteName, bool midiLine, double midiIconLeft, double panelHeight);

// The row of the display's elements (lefts in twips), in both views.
struct DisplayRow {
    double clock0 = 60, clockAmPm = -15;
    double digits[7] = {30, 465, 900, 1410, 1845, 2355, 2790}; // lblPosMinC ... lblPosMisC, no separators
    double sepms = 1305, sepsd = 2250;
    double playMode = 3270, taAndStatus = 3210;
    // Without the hundredths digit the status icons take its place: a window too narrow for the digit has
    // a display too narrow for the icons beyond it.
    double taAndStatusWithoutHundredths = 2820;
};
DisplayRow ComputeDisplayRow();

// What the play-mode icons show: "" or the icon font's glyph.
struct PlayModeGlyphs {
    std::string autoMix, repeatTouch;
};
PlayModeGlyphs PlayModeIconGlyphs(bool minimalView, bool autoMixShown, bool autoRepShown, bool touchShown,
                                  int autoMix, int autorepeat, int touch);

// The forum's notifications page of a site.
std::string NotificationsPage(const std::string& siteUrl);

// Display state the clock and the mouse handlers share.
struct DisplayState {
    std::uint8_t CSecFits = 0;    // 255 when the hundredths digit fits
    std::uint8_t DateHeld = 0;    // the display is held down in minimal view with the date option
    std::int16_t TaLabelHeld = 0; // -1 while the announcement indicator is held in minimal view
    std::uint8_t ClockSepOn = 0;  // the half second after a clock tick
    std::string BrowserUrl;       // the address last opened in the browser
    std::string TANextTime;       // "HH:mm:ss" or "hh:mm:ss AM"/"PM": the next announcement, set by it
    // 1 when the clock's next start shows the minimal view's idle clock (start-up, the clock option);
    // the start takes the engine's own after it.
    std::uint8_t IdleClockShown = 0;
};

// What the display reaches in the settings dialog and the time announcement; the program implements it.
class DisplayLinks {
public:
    virtual ~DisplayLinks() = default;
    virtual void setDisPalNameBox(int value) = 0; // ckDisPalName mirrors DisPalName
    // The date-format box takes this format; its selection handler stores it and redraws the date.
    virtual void selectDateFormat(const std::string& format) = 0;
    virtual void checkAnnouncementTime() = 0; // the time announcement's part of the 1 s tick
};
// The grid state's display links (GridState::displayLinks); none there ends the program naming them.
DisplayLinks& displayLinks(const GridState& grid);

// The display's state `d` is the window's (the assembly's; a test's own); `midi` says whether the MIDI
// line shows; `values` are the main window's, which the minimal-view editor's toggles are made with;
// nothing is drawn while `run` says the main window is not ready. They draw on `grid`'s window, or the
// main window before the grid is attached.
void DrawDisplay(config::Settings& s, const GridState& grid, MainValues& values, const config::RunState& run,
                 DisplayState& d, const GridMidi& midi);
void PlayModeIcons(const config::Settings& s, const GridState& grid);
void ChangeVUchan(config::Settings& s, const GridState& grid);
// The status icon's click: saves pending edits (the grid's SaveTimer stops) or opens the notifications
// page of `run`'s site (TimerNotif stops).
void ErrClick(palette::PaletteFileState& files, config::Settings& s, const config::RunState& run,
              const ThemeState& theme, GridState& grid, const MainValues& values, DisplayState& d,
              GridTimers& timers);
void switchDisPalName(config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                      DisplayState& d);
void switchDisPalNameRelease(const config::Settings& s, const GridState& grid,
                             const audio::EngineState& engine, DisplayState& d);
void lblTa_MouseDown(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                     DisplayState& d);
void lblTa_MouseUp(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                   DisplayState& d);
// Attaches the display's press and release handlers and the VU source clicks on the grid's window (once
// per window); they keep `d`, the VU source clicks `engine`, and the status icon's click stops `timers`'
// save and notification timers.
void ConnectDisplay(palette::PaletteFileState& files, config::Settings& s, const config::RunState& run,
                    audio::EngineShared& engine, const ThemeState& theme, GridState& grid,
                    const MainValues& mainValues, DisplayState& d, GridTimers& timers);

} // namespace sr::mainwindow

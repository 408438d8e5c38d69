#include "app/main_window_views.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "editing/toggles.h"
#include "live/frm_mixer.h"
#include "live/mic_talkover.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "midi/midi_actions.h"
#include "midi/midi_learn.h"
#include "peakbar/glowbar.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/timer.h"
#include "platform/ui/twips.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

namespace sr::app {
namespace {

using mainwindow::Ctl;

// The status icon lblErr of the main display.
class StatusIcon : public StatusIconView {
public:
    void SetStatusCharacter(const std::string& character) override {
        if (auto* l = icon())
            l->setCaption(QString::fromStdString(character));
    }
    void SetStatusBackToPlayingColor() override {
        if (auto* l = icon())
            l->setBackColor(ui::OleColor(config::settings().PlayingColor));
    }
    void SetStatusTooltip(const std::string& tooltip) override {
        if (auto* l = icon())
            l->setToolTipText(QString::fromStdString(tooltip));
    }
    void SetStatusVisible(bool visible) override {
        if (auto* l = icon())
            l->setVisible(visible);
    }
    void HidePlayModeLabels() override {
        for (int i = 0; i < 2; ++i)
            if (auto* l = Ctl<ui::Label>("lblPlayMode", i))
                l->setVisible(false);
    }
    // The main window's SaveTimer: it waits while the effects editor is open, then runs ErrClick.
    void StartSaveTimer() override { mainwindow::gridTimers().SaveTimer.setEnabled(true); }

private:
    static ui::Label* icon() { return Ctl<ui::Label>("lblErr"); }
};

// What MIDI control drives on the main window, the settings dialog and the learn dialogs.
class PlayerMidiActions : public midi::MidiActions {
public:
    void TalkOverTog() override { live::TalkOverTog(); }
    void MicPush() override { live::MicPush(); }
    void MicRelease() override { live::MicRelease(); }
    // The settings dialog's fader values, device and preset lists and learn buttons, and the audio-devices
    // window's main-device slider.
    void showMainVolume(int percent) override {
        settings::ShowMainVolume(percent);
        live::Mixer().ShowMainVolume(percent);
    }
    void showAutoMixTime(int ms) override { settings::ShowAutoMixTime(ms); }
    void setPresetList(const std::vector<std::string>& entries) override {
        MidiActions::setPresetList(entries);
        settings::SetMIDIPresetList(entries);
    }
    void deviceChoicesChanged() override { settings::MIDIDeviceChoicesChanged(); }
    void showFaderLearnButtons(bool visible) override { settings::ShowFaderLearnButtons(visible); }
    int paletteListIndex() override { return list() ? list()->ListIndex() : -1; }
    int paletteListCount() override { return list() ? list()->ListCount() : 0; }
    bool paletteListEnabled() override { return list() ? list()->isEnabled() : false; }
    void evbtUp() override { mainwindow::evbtUp(); }
    void evBtDn() override { mainwindow::evBtDn(); }
    void startPaletteHold(bool toFirst) override { holdTimer(toFirst).setEnabled(true); }
    void stopPaletteHold(bool toFirst) override { holdTimer(toFirst).setEnabled(false); }
    void evStop() override { mainwindow::evStop(); }
    void ckAutoRepTog() override { editing::ckAutoRepTog(); }
    void ckTouchTog() override { editing::ckTouchTog(); }
    void ckAutoMixTog() override { editing::ckAutoMixTog(); }
    // Learning goes to the dialog that was opened, whatever the user clicked on the main window since.
    std::string lastCtrlName() override { return midi::Learn().RouteTarget; }
    void learnMessage(const std::string& target, const std::string& full, const std::string& prefix,
                      int value) override {
        midi::LearnRoute(target, full, prefix, value);
    }
    // The display's device line: the device names, or for a moment a fader's readout.
    std::string midiDeviceLabel() override {
        auto* l = deviceLabel();
        return l ? l->Caption().toStdString() : MidiActions::midiDeviceLabel();
    }
    void setMidiDeviceLabel(const std::string& text, bool layout) override {
        MidiActions::setMidiDeviceLabel(text, layout);
        auto* l = deviceLabel();
        if (!l)
            return;
        l->setCaption(QString::fromStdString(text));
        if (layout)
            mainwindow::DrawDisplay();
        else
            l->repaint();
    }
    std::string caption(const std::string& control) override {
        if (auto* b = Ctl<ui::lvButtons_H>(control.c_str()))
            return b->Caption().toStdString();
        // The settings dialog's fader labels and reset-message button.
        QWidget* w = settings::Sett().control(QString::fromStdString(control));
        if (auto* l = dynamic_cast<ui::Label*>(w))
            return l->Caption().toStdString();
        if (auto* b = dynamic_cast<ui::lvButtons_H*>(w))
            return b->Caption().toStdString();
        return MidiActions::caption(control);
    }

private:
    static ui::ListBox* list() { return Ctl<ui::ListBox>("lstPal"); }
    static ui::Label* deviceLabel() { return Ctl<ui::Label>("lblMIDIDevice"); }
    static ui::Timer& holdTimer(bool toFirst) {
        auto& t = mainwindow::gridTimers();
        return toFirst ? t.Timerlstpaltop : t.Timerlstpalbot;
    }
};

// A level meter of the main window (VuL, VuR).
class WindowMeter : public MeterView {
public:
    explicit WindowMeter(const char* name) : m_name(name) {}
    int Level() const override { return bar() ? bar()->Level() : 0; }
    void SetLevel(int level) override {
        if (auto* b = bar()) {
            b->setLevel(level);
            b->setAccessibleName(QString::number(b->Level())); // what a screen reader reads of a meter
        }
    }
    int MaxLevel() const override { return bar() ? bar()->MaxLevel() : startup::programValues().VUMax; }

private:
    peakbar::Glowbar* bar() const {
        ui::Form* f = mainwindow::GridForm();
        return f ? qobject_cast<peakbar::Glowbar*>(f->control(QString::fromLatin1(m_name))) : nullptr;
    }
    const char* m_name;
};

} // namespace

void BindMainWindowViews() {
    static StatusIcon icon;
    static PlayerMidiActions actions;
    static WindowMeter left("VuL"), right("VuR");
    SetStatusIconView(&icon);
    midi::SetMidiActions(&actions);
    InstallMeters(&left, &right);
}

std::optional<int> MainWindowMonitor() {
    QWidget* w = mainwindow::GridForm();
    if (!w)
        return std::nullopt;
    const std::uintptr_t holder = mainwindow::MonitorFromWindow(w);
    const mainwindow::MonitorTable& t = mainwindow::monitorTable();
    for (const std::int32_t i : t.MonitorOrder)
        if (holder != 0 && t.Monitors[std::size_t(i)].hMonitor == holder)
            return int(i);
    return std::nullopt;
}

void GetWindowPos() {
    QWidget* w = mainwindow::GridForm();
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const auto monitor = MainWindowMonitor();
    if (!monitor)
        return;
    const mainwindow::ScreenMonitor& m = mainwindow::monitorTable().Monitors[std::size_t(*monitor)];
    auto& v = startup::programValues();
    v.MonitorOriginLeft = m.Left;
    v.MonitorOriginTop = m.Top;
    config::Settings& s = config::settings();
    if (s.WindowMode >= 2)
        return;
    const QPoint at = w->frameGeometry().topLeft();
    s.PosLeft = std::int32_t(std::lround(ui::pixelsToTwips(at.x()))) - v.MonitorOriginLeft;
    s.PosTop = std::int32_t(std::lround(ui::pixelsToTwips(at.y()))) - v.MonitorOriginTop;
}

} // namespace sr::app

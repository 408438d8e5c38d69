#pragma once
// MIDI control's actions for a test: nothing on the windows happens (no palette list, nothing toggles), the
// jingle slots go to the engine, captions are the design texts, message boxes are the platform's, and the
// device label and preset list are remembered. Installed for the test object's lifetime; the one installed
// before comes back after it, so a test can put its own over a fixture's. Header only: tests that link
// midi/ include it.
#include <string>
#include <vector>

#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "midi/midi_actions.h"
#include "platform/ui/message_box.h"

namespace sr::testing {

class PlainMidiActions : public midi::MidiActions {
public:
    PlainMidiActions() : m_before(midi::InstalledMidiActions()) { midi::InstallMidiActions(this); }
    ~PlainMidiActions() override {
        if (midi::InstalledMidiActions() == this)
            midi::InstallMidiActions(m_before);
    }
    PlainMidiActions(const PlainMidiActions&) = delete;
    PlainMidiActions& operator=(const PlainMidiActions&) = delete;

    int paletteListIndex() override { return -1; }
    int paletteListCount() override { return 0; }
    bool paletteListEnabled() override { return true; }
    void evbtUp() override {}
    void evBtDn() override {}
    void startPaletteHold(bool) override {}
    void stopPaletteHold(bool) override {}
    void evStop() override {}
    void ckAutoRepTog() override {}
    void ckTouchTog() override {}
    void ckAutoMixTog() override {}
    void TalkOverTog() override {}
    void MicPush() override {}
    void MicRelease() override {}
    void clPlay(std::int16_t slot, std::int16_t velocity) override { sr::audio::clPlay(slot, velocity); }
    void clTouchStop(std::int16_t slot) override { sr::audio::clTouchStop(slot); }
    void showMainVolume(int) override {}
    void showAutoMixTime(int) override {}
    std::string midiDeviceLabel() override { return m_label; }
    void setMidiDeviceLabel(const std::string& text, bool) override { m_label = text; }
    std::string caption(const std::string& control) override { return midi::DesignCaption(control); }
    void setPresetList(const std::vector<std::string>& entries) override { m_presets = entries; }
    void deviceChoicesChanged() override {}
    void showFaderLearnButtons(bool) override {}
    std::string lastCtrlName() override { return {}; }
    void learnMessage(const std::string&, const std::string&, const std::string&, int) override {}
    int messageBox(const std::string& text, int flags, const std::string& title) override {
        return ui::MsgBox(QString::fromStdString(text), flags, QString::fromStdString(title));
    }

    // The preset list last shown.
    const std::vector<std::string>& presetList() const { return m_presets; }

private:
    midi::MidiActions* m_before;
    std::string m_label;
    std::vector<std::string> m_presets;
};

} // namespace sr::testing

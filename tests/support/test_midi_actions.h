#pragma once
// MIDI control's actions for a test: nothing on the windows happens (no palette list, nothing toggles), the
// jingle slots go to the engine, captions are the design texts, message boxes are the platform's, and the
// device label and preset list are remembered. The tests' MidiContexts hold currentMidiActions(), which
// answers with the one made last for as long as it lives; the one before comes back after it, so a test
// can put its own over a fixture's. Header only: tests that link midi/ include it.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "core/installed.h"
#include "midi/midi_actions.h"
#include "platform/ui/message_box.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {

class PlainMidiActions;

// The actions the tests' MidiContexts hold: each call goes to the PlainMidiActions made last that is still
// alive, so a test can put its own over a fixture's. A call while none is alive is a fault of the test.
class CurrentMidiActions final : public midi::MidiActions {
public:
    void push(PlainMidiActions* a) { m_stack.push_back(a); }
    void remove(PlainMidiActions* a) { std::erase(m_stack, a); }

    int paletteListIndex() override { return top().paletteListIndex(); }
    int paletteListCount() override { return top().paletteListCount(); }
    bool paletteListEnabled() override { return top().paletteListEnabled(); }
    void evbtUp() override { top().evbtUp(); }
    void evBtDn() override { top().evBtDn(); }
    void startPaletteHold(bool toFirst) override { top().startPaletteHold(toFirst); }
    void stopPaletteHold(bool toFirst) override { top().stopPaletteHold(toFirst); }
    void evStop() override { top().evStop(); }
    void ckAutoRepTog() override { top().ckAutoRepTog(); }
    void ckTouchTog() override { top().ckTouchTog(); }
    void ckAutoMixTog() override { top().ckAutoMixTog(); }
    void TalkOverTog() override { top().TalkOverTog(); }
    void MicPush() override { top().MicPush(); }
    void MicRelease() override { top().MicRelease(); }
    void clPlay(std::int16_t slot, std::int16_t velocity) override { top().clPlay(slot, velocity); }
    void clTouchStop(std::int16_t slot) override { top().clTouchStop(slot); }
    void showMainVolume(int percent) override { top().showMainVolume(percent); }
    void showAutoMixTime(int ms) override { top().showAutoMixTime(ms); }
    std::string midiDeviceLabel() override { return top().midiDeviceLabel(); }
    void setMidiDeviceLabel(const std::string& text, bool layout) override {
        top().setMidiDeviceLabel(text, layout);
    }
    std::string caption(midi::CaptionOf control) override { return top().caption(control); }
    void setPresetList(const std::vector<std::string>& entries) override { top().setPresetList(entries); }
    void deviceChoicesChanged() override { top().deviceChoicesChanged(); }
    void showFaderLearnButtons(bool visible) override { top().showFaderLearnButtons(visible); }
    std::string lastCtrlName() override { return top().lastCtrlName(); }
    void learnMessage(const std::string& target, const std::string& full, const std::string& prefix,
                      int value) override {
        top().learnMessage(target, full, prefix, value);
    }
    int messageBox(const std::string& text, int flags, const std::string& title) override {
        return top().messageBox(text, flags, title);
    }

private:
    midi::MidiActions& top();
    std::vector<PlainMidiActions*> m_stack;
};

inline CurrentMidiActions& currentMidiActions() {
    static CurrentMidiActions current;
    return current;
}

class PlainMidiActions : public midi::MidiActions {
public:
    PlainMidiActions() { currentMidiActions().push(this); }
    ~PlainMidiActions() override { currentMidiActions().remove(this); }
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
    void clPlay(std::int16_t slot, std::int16_t velocity) override {
        sr::audio::clPlay(sr::testing::TestEngine(), slot, velocity);
    }
    void clTouchStop(std::int16_t slot) override { sr::audio::clTouchStop(sr::testing::TestEngine(), slot); }
    void showMainVolume(int) override {}
    void showAutoMixTime(int) override {}
    std::string midiDeviceLabel() override { return m_label; }
    void setMidiDeviceLabel(const std::string& text, bool) override { m_label = text; }
    std::string caption(midi::CaptionOf control) override { return midi::DesignCaption(control); }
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
    std::string m_label;
    std::vector<std::string> m_presets;
};

inline midi::MidiActions& CurrentMidiActions::top() {
    if (m_stack.empty())
        NoInstalledInterface(typeid(midi::MidiActions).name());
    return *m_stack.back();
}

} // namespace sr::testing

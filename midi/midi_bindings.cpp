/*
 * Moves controller bindings between the tables in MidiTables and a section of MIDI.ini. Constant
 * tables pair a file key with the members it fills, and loading, saving and unbinding look keys up
 * there. Loading clears the tables, then fills them key by key; input and output bindings are
 * saved by separate functions. The current section of the shared cImpulse object links the calls:
 * LoadMIDIdatas and MIDIassignedTo set it, and CloseFileMIDIOut writes to whichever section is
 * current. The engine holds copies of two LED message arrays, refreshed at the end of a load and
 * of an output save.
 */
#include "midi/midi_bindings.h"

#include <QFileInfo>
#include <algorithm>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "midi/midi_actions.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_message.h"
#include "midi/midi_state.h"

namespace sr::midi {
namespace {

// Selects the check in validField: Prefix goes to IsValidPrefix, Message to IsValidMessage.
enum class Field { Prefix, Message };

// One file key holding two input texts. The pointers to members let load, save and unbind share
// one table and apply it to whichever InBindings object they are given.
struct PairKey {
    const char* key;
    std::string InBindings::*first;
    std::string InBindings::*second;
    Field secondKind;
};

// Press (short form) and release (whole message), except the scroll encoder's two whole messages.
const PairKey kPairs[] = {
    {"PaletteUp", &InBindings::InPaletteUpPress, &InBindings::InPaletteUpRelease, Field::Message},
    {"PaletteDown", &InBindings::InPaletteDownPress, &InBindings::InPaletteDownRelease, Field::Message},
    {"PaletteScroll", &InBindings::InPaletteScrollClockwise, &InBindings::InPaletteScrollAntiClockwise,
     Field::Message},
    {"AutoRepeat", &InBindings::InAutoRepeatPress, &InBindings::InAutoRepeatRelease, Field::Message},
    {"TouchPlay", &InBindings::TouchPlayPress, &InBindings::TouchPlayRelease, Field::Message},
    {"AutoMix", &InBindings::InAutoMixPress, &InBindings::InAutoMixRelease, Field::Message},
    {"StopAll", &InBindings::InStopAllPress, &InBindings::InStopAllRelease, Field::Message},
    {"TalkOver", &InBindings::InTalkOverPress, &InBindings::InTalkOverRelease, Field::Message},
    {"MicON", &InBindings::InMicONPress, &InBindings::InMicONRelease, Field::Message},
};

// The scroll encoder stores a whole message for each direction, so its first field is checked as a
// message, while the other pairs start with a short form. The string_view makes this a comparison
// of text, not of pointer addresses.
Field firstKind(const PairKey& k) {
    return std::string_view(k.key) == "PaletteScroll" ? Field::Message : Field::Prefix;
}

// A fader key holds a short form and a reverse byte, so "0,1" means no fader bound but the reverse
// value 1 kept.
struct FaderKey {
    const char* key;
    std::string InBindings::*field;
    std::uint8_t InBindings::*reverse;
};
// CloseFileMIDI picks these entries by index, so a change of order here changes the order in which
// it writes them.
const FaderKey kFaders[] = {
    {"MainVolume", &InBindings::InMainVolume, &InBindings::InMainVolumeReverse},
    {"AutoMixTime", &InBindings::InAutoMixTime, &InBindings::InAutoMixTimeReverse},
};

struct OutKey {
    const char* key;
    // The order is the order of the comma-separated texts in the file, and the count is the least
    // number of fields a load accepts: two for OutStopAll, four for OutMicON.
    std::vector<std::string OutMessages::*> fields;
    bool eitherOfTwo; // OutStopAll, OutPaletteUp, OutPaletteDown
};
// Built on the first call and kept for the rest of the run.
const std::vector<OutKey>& outKeys() {
    static const std::vector<OutKey> k = {
        {"OutStopAll", {&OutMessages::OutStopAllPressed, &OutMessages::OutStopAllIdle}, true},
        {"OutPaletteUp", {&OutMessages::OutPaletteUpPressed, &OutMessages::OutPaletteUpIdle}, true},
        {"OutPaletteDown", {&OutMessages::OutPaletteDownPressed, &OutMessages::OutPaletteDownIdle}, true},
        {"OutTalkOver",
         {&OutMessages::OutTalkOverPressed, &OutMessages::OutTalkOverIdle, &OutMessages::OutTalkOverOn},
         false},
        {"OutMicON",
         {&OutMessages::OutMicONPressed, &OutMessages::OutMicONIdle, &OutMessages::OutMicONOn,
          &OutMessages::OutMicONSpare},
         false},
        {"OutAutoRepeat",
         {&OutMessages::OutAutoRepeatPressed, &OutMessages::OutAutoRepeatOff, &OutMessages::OutAutoRepeatOn},
         false},
        {"OutTouchPlay",
         {&OutMessages::OutTouchPlayPressed, &OutMessages::OutTouchPlayOff, &OutMessages::OutTouchPlayOn},
         false},
        {"OutAutoMix",
         {&OutMessages::OutAutoMixPressed, &OutMessages::OutAutoMixMode0, &OutMessages::OutAutoMixMode1,
          &OutMessages::OutAutoMixMode2},
         false},
    };
    return k;
}

// Keeps empty fields, so positions stay meaningful: "a,,b" gives "a", "" and "b", and ",x" gives
// "" and "x". An empty value gives one empty field, so the result has at least one element.
std::vector<std::string> split(const std::string& value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto comma = value.find(',', start);
        out.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

bool validField(const std::string& f, Field kind) {
    return kind == Field::Prefix ? IsValidPrefix(f) : IsValidMessage(f);
}

// A field read from the file: "" (unbound), the text, or false for a malformed one.
bool readField(const std::string& f, Field kind, std::string& out) {
    // Empty and "0" both become the empty string in memory and count as success; saving turns the
    // empty string back into "0".
    if (!Bound(f)) {
        out.clear();
        return true;
    }
    if (!validField(f, kind))
        return false;
    out = f;
    return true;
}

// A decimal 0 to 255.
bool readByte(const std::string& f, std::uint8_t& out) {
    // The limit of three digits keeps std::stoi far from overflow, and the digit test rules out
    // signs and spaces. "255" passes, "256" fails the range test below, and a failure leaves `out`
    // untouched.
    if (f.empty() || f.size() > 3 ||
        !std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int v = std::stoi(f);
    if (v > 255)
        return false;
    out = std::uint8_t(v);
    return true;
}

void malformed(MidiFaultLog& log, const std::string& section, const std::string& key,
               const std::string& value) {
    LogMidiFaultOnce(log, "MIDI.ini [" + section + "] " + key + "=" + value + " ignored",
                     "malformed (midi/midi_bindings.cpp)");
}

// The file form of an input field: the text when it is a valid binding, otherwise "0".
std::string stored(MidiFaultLog& log, const std::string& f, Field kind) {
    if (!Bound(f))
        return "0";
    if (!validField(f, kind)) {
        LogMidiFaultOnce(log, "MIDI binding not stored: " + f, "stored (midi/midi_bindings.cpp)");
        return "0";
    }
    return f;
}
// Asks whether a field is worth a file entry without logging anything; stored() is the one that
// logs an invalid text.
bool storable(const std::string& f, Field kind) {
    return Bound(f) && validField(f, kind);
}

// Writes key by key; the first failing write of a save is reported, the save goes on with the next key.
class KeyWriter {
public:
    // Holds a reference to `ini`, so the cImpulse object has to outlive the writer. The section is
    // passed with each write instead of being made current.
    KeyWriter(cImpulse& ini, std::string section, std::string site)
        : m_ini(ini), m_section(std::move(section)), m_site(std::move(site)) {}
    void put(const std::string& key, const std::string& value) {
        try {
            m_ini.WriteValue(key, 0, m_section, "", value);
        } catch (...) {
            // The flag belongs to the writer, and a save creates one writer, so a file that
            // refuses every key gives one report and not one per key.
            if (!m_reported) {
                m_reported = true;
                ErrorTrap(m_site);
            }
        }
    }

private:
    cImpulse& m_ini;
    std::string m_section, m_site;
    bool m_reported = false;
};

} // namespace

// Returns the position of the first exact, case-sensitive match, or -1 when there is none or the
// list is empty.
int FindDevice(const std::vector<DeviceEntry>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}
int FindChoice(const std::vector<std::string>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name)
            return int(i);
    return -1;
}

int LastBindingSlot(const config::Settings& settings) {
    // The slot arrays hold kSlotCount entries, so the cap keeps the last index inside them. With
    // JinglesCols at 10 the formula gives 95 + 20 = 115. The result is itself a valid slot, which
    // is why the loops run with <=.
    return std::min(audio::kSlotCount - 1, 95 + 2 * int(settings.JinglesCols));
}

cImpulse& MidiFile(MidiTables& tables) {
    // The path is taken from the run state on each call, so a caller gets the file that state
    // names at that moment. The run state has to be in place before the first call.
    tables.MIDIini.SetFileName(Handed(tables.run).MIDIiniPath);
    return tables.MIDIini;
}

void ClearBindings(MidiTables& tables) {
    // A fresh InBindings has its velocities at kVelocityUnbound, not 0, because its constructor
    // fills them. The engine's LED copies stay as they were until PublishSlotLeds runs.
    tables.in = InBindings{};
    tables.out = OutMessages{};
}

// Has to follow a change to these two arrays, since the engine reads its own copies and not the
// tables.
void PublishSlotLeds(audio::EngineState& l, const OutMessages& out) {
    l.OutJingleAvail = out.OutJingleAvail;
    l.OutJingleUnAvail = out.OutJingleUnAvail;
}

void LoadMIDI(const MidiContext& midi) {
    Trap("LoadMIDI (midi/midi_bindings.cpp)", [&] {
        const std::string& device = midi.settings.MIDIDevice;
        const int pos = FindDevice(midi.control.choices.lstInDevs, device);
        // Leaving here keeps the tables and the current section from the previous load.
        if (pos < 0)
            return;
        // A reference, so MidiInHandle is read after OpenMidiInDevice has run, not before.
        MidiPorts& ports = midi.control.ports;
        OpenMidiInDevice(midi, pos);
        midiplat::midiInStart(ports.MidiInHandle);
        LoadMIDIdatas(midi.tables, midi.engine, device, midi.settings);
    });
}

void LoadMIDIdatas(MidiTables& tables, audio::EngineState& engine, const std::string& section,
                   const config::Settings& settings) {
    Trap("LoadMIDIdatas (midi/midi_bindings.cpp)", [&] {
        cImpulse& ini = MidiFile(tables);
        // The section stays current after the load, and CloseFileMIDIOut later relies on that to
        // find where to write.
        ini.SetSection(section);
        // Keys that are missing or malformed are skipped below, so without this their bindings
        // from the previous section would survive.
        ClearBindings(tables);
        auto& in = tables.in;
        auto& out = tables.out;
        auto read = [&ini](const std::string& key) { return ini.ReadValue(key, 0, "", ""); };

        for (int n = 0; n <= LastBindingSlot(settings); ++n) {
            const std::string key = "Jingle" + std::to_string(n);
            const std::string v = read(key);
            if (v.empty())
                continue;
            const auto f = split(v);
            // Parsed into locals first, so an entry with one bad field leaves the slot wholly
            // unbound instead of half filled.
            std::string press, release;
            std::uint8_t vel = kVelocityUnbound;
            // The size test comes first and guards the indexing after it. Fields past the third
            // are ignored.
            if (f.size() < 3 || !readField(f[0], Field::Prefix, press) ||
                !readField(f[1], Field::Message, release) || !readByte(f[2], vel)) {
                malformed(tables.faults, section, key, v);
                continue;
            }
            in.JinglePress[n] = press;
            in.JingleRelease[n] = release;
            in.JingleVelocity[n] = vel;
        }
        for (const auto& k : kPairs) {
            const std::string v = read(k.key);
            if (v.empty())
                continue;
            const auto f = split(v);
            std::string a, b;
            // Both halves must be readable for either to be taken, as with the jingle slots.
            if (f.size() < 2 || !readField(f[0], firstKind(k), a) || !readField(f[1], k.secondKind, b)) {
                malformed(tables.faults, section, k.key, v);
                continue;
            }
            in.*k.first = a;
            in.*k.second = b;
        }
        for (const auto& k : kFaders) {
            const std::string v = read(k.key);
            if (v.empty())
                continue;
            const auto f = split(v);
            std::string a;
            std::uint8_t rev = 0;
            if (f.size() < 2 || !readField(f[0], Field::Prefix, a) || !readByte(f[1], rev)) {
                malformed(tables.faults, section, k.key, v);
                continue;
            }
            in.*k.field = a;
            in.*k.reverse = rev;
        }

        if (const std::string v = read("OutReset"); !v.empty()) {
            if (IsValidMessage(v))
                out.OutReset = v;
            else
                malformed(tables.faults, section, "OutReset", v);
        }
        // Output messages are judged one by one, unlike the input keys: a bad field is logged and
        // stays empty while its neighbours are still taken. Too few fields reject the whole key,
        // because positions decide which state a message belongs to.
        auto readOut = [&](const std::string& key, const std::vector<std::string*>& targets) {
            const std::string v = read(key);
            if (v.empty())
                return;
            const auto f = split(v);
            if (f.size() < targets.size()) {
                malformed(tables.faults, section, key, v);
                return;
            }
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (f[i].empty() || IsValidMessage(f[i]))
                    *targets[i] = f[i];
                else
                    malformed(tables.faults, section, key, v);
            }
        };
        for (const auto& k : outKeys()) {
            std::vector<std::string*> targets;
            // Turns the member pointers into addresses inside this `out`, the form the slot loop
            // below also passes.
            for (auto m : k.fields)
                targets.push_back(&(out.*m));
            readOut(k.key, targets);
        }
        for (int n = 0; n <= LastBindingSlot(settings); ++n)
            readOut("OutJingle" + std::to_string(n), {&out.OutJingleDown[n], &out.OutJingleAvail[n],
                                                      &out.OutJingleUnAvail[n], &out.OutJinglePlay[n]});
        // Comes last, so the engine receives the newly loaded messages and not the cleared ones.
        PublishSlotLeds(engine, out);
    });
}

void LoadMIDIPresets(MidiTables& tables, MidiActions& actions) {
    Trap("LoadMIDIPresets (midi/midi_bindings.cpp)", [&] {
        const QFileInfo file(QString::fromStdString(Handed(tables.run).MIDIiniPath));
        if (!file.exists() || file.size() < 10)
            return;
        cImpulse& ini = MidiFile(tables);
        ini.LoadSectionNames();
        std::vector<std::string> entries;
        if (ini.SectionCount() > 0) {
            entries.push_back("");
            // Section names are numbered from 1, hence the <= in the test.
            for (int i = 1; i <= ini.SectionCount(); ++i)
                entries.push_back(ini.SectionName(i));
        }
        // The empty string sorts before any other text, so the empty entry stays first. The
        // comparison is by character code, which puts capitals before small letters. With no
        // sections the list goes out entirely empty.
        std::sort(entries.begin(), entries.end());
        actions.setPresetList(entries);
    });
}

void CloseFileMIDI(MidiTables& tables, const std::string& section, MidiActions& actions,
                   const config::Settings& settings) {
    const InBindings& in = tables.in;
    KeyWriter w(MidiFile(tables), section, "CloseFileMIDI (midi/midi_bindings.cpp)");
    // One usable half is enough for an entry, and the other half is then written as "0". With
    // neither usable the value is written empty, which a load skips as unbound.
    auto pair = [&](const PairKey& k) {
        const std::string& a = in.*k.first;
        const std::string& b = in.*k.second;
        if (storable(a, firstKind(k)) || storable(b, k.secondKind))
            w.put(k.key,
                  stored(tables.faults, a, firstKind(k)) + "," + stored(tables.faults, b, k.secondKind));
        else
            w.put(k.key, "");
    };
    auto fader = [&](const FaderKey& k) {
        const std::string& f = in.*k.field;
        const std::uint8_t rev = in.*k.reverse;
        // A reverse byte alone also earns an entry, so the setting survives a save while the fader
        // is unbound: reverse 1 gives "0,1".
        if (storable(f, Field::Prefix) || rev != 0)
            w.put(k.key, stored(tables.faults, f, Field::Prefix) + "," + std::to_string(rev));
        else
            w.put(k.key, "");
    };
    // These loops depend on positions in kPairs; an entry added or moved there needs the bounds
    // here adjusted.
    for (int i = 0; i < 6; ++i) // PaletteUp to AutoMix
        pair(kPairs[i]);
    fader(kFaders[1]); // AutoMixTime, then MainVolume
    fader(kFaders[0]);
    for (int i = 6; i < 9; ++i) // StopAll, TalkOver, MicON
        pair(kPairs[i]);
    for (int n = 0; n <= LastBindingSlot(settings); ++n) {
        const std::string key = "Jingle" + std::to_string(n);
        // A velocity other than 255 is kept even without messages: velocity 0 alone is written as
        // "0,0,0" and loads back as an unbound slot with velocity 0.
        if (storable(in.JinglePress[n], Field::Prefix) || storable(in.JingleRelease[n], Field::Message) ||
            in.JingleVelocity[n] != kVelocityUnbound)
            w.put(key, stored(tables.faults, in.JinglePress[n], Field::Prefix) + "," +
                           stored(tables.faults, in.JingleRelease[n], Field::Message) + "," +
                           std::to_string(in.JingleVelocity[n]));
        else
            w.put(key, "");
    }
    // Runs after the writes because they may have created the section, which then has to appear in
    // the preset list.
    LoadMIDIPresets(tables, actions);
}

void CloseFileMIDIOut(MidiTables& tables, audio::EngineState& engine, const config::Settings& settings) {
    // Not const: clean() empties an invalid message in the live table too, so memory and file
    // agree afterwards.
    OutMessages& out = tables.out;
    cImpulse& ini = MidiFile(tables);
    KeyWriter w(ini, ini.Section(), "CloseFileMIDIOut (midi/midi_bindings.cpp)");
    auto valid = [](const std::string& m) { return IsValidMessage(m); };
    auto clean = [&](std::string& m) {
        if (!m.empty() && !valid(m)) {
            LogMidiFaultOnce(tables.faults, "MIDI message not stored: " + m,
                             "CloseFileMIDIOut (midi/midi_bindings.cpp)");
            m.clear();
        }
    };
    clean(out.OutReset);
    w.put("OutReset", out.OutReset);
    for (const auto& k : outKeys()) {
        bool any = false;
        for (auto m : k.fields) {
            // A separate statement from the test below, so each message is cleaned even once `any`
            // is already true.
            clean(out.*m);
            any = any || valid(out.*m);
        }
        if (!any) {
            w.put(k.key, "");
            continue;
        }
        std::string value;
        // Empty members keep their place: with only the middle of three set, the value is ",m,",
        // which split() turns back into three fields.
        for (std::size_t i = 0; i < k.fields.size(); ++i)
            value += (i ? "," : "") + out.*k.fields[i];
        w.put(k.key, value);
    }
    for (int n = 0; n <= LastBindingSlot(settings); ++n) {
        // Must list the arrays in the order LoadMIDIdatas passes to readOut, as the file tells
        // them apart by position alone.
        std::string* m[4] = {&out.OutJingleDown[n], &out.OutJingleAvail[n], &out.OutJingleUnAvail[n],
                             &out.OutJinglePlay[n]};
        bool any = false;
        for (auto* s : m) {
            clean(*s);
            any = any || valid(*s);
        }
        const std::string key = "OutJingle" + std::to_string(n);
        w.put(key, any ? *m[0] + "," + *m[1] + "," + *m[2] + "," + *m[3] : std::string());
    }
    // Passes on edited messages and those clean() emptied, so the engine does not keep the old
    // texts.
    PublishSlotLeds(engine, out);
}

std::string MIDIassignedTo(MidiTables& tables, const std::string& section, const std::string& press,
                           const std::string& release, MidiActions& actions,
                           const config::Settings& settings) {
    return TrapOr("MIDIassignedTo (midi/midi_bindings.cpp)", {}, [&]() -> std::string {
        // Without this, "0" for both would match a stored entry such as "0,0,100", which has a
        // velocity but no messages, and erase it.
        if (!Bound(press) && !Bound(release))
            return {};
        InBindings& in = tables.in;
        cImpulse& ini = MidiFile(tables);
        ini.SetSection(section);
        // Compares with the text in the file, not with the tables, and exactly: an unbound half
        // stored as "0" matches "0" but not an empty argument. A slot's velocity is ignored. For a
        // fader the second field is its reverse byte, so "0" as `release` matches one that is not
        // reversed.
        auto matches = [&](const std::string& key) {
            const auto f = split(ini.ReadValue(key, 0, "", ""));
            return f.size() >= 2 && f[0] == press && f[1] == release;
        };
        // Slots are searched before the named controls, and the search ends at the first match, so
        // one call removes at most one binding.
        for (int n = 0; n <= LastBindingSlot(settings); ++n) {
            const std::string key = "Jingle" + std::to_string(n);
            if (!matches(key))
                continue;
            in.JinglePress[n].clear();
            in.JingleRelease[n].clear();
            in.JingleVelocity[n] = kVelocityUnbound;
            ini.WriteValue(key, 0, "", "", "");
            // Hot slots are numbered from their own base: slot kHotSlotBase + 3 is shown as 3.
            return n < audio::kHotSlotBase
                       ? LanguageIniText("mJingle") + " " + std::to_string(n)
                       : LanguageIniText("mHotJingle") + " " + std::to_string(n - audio::kHotSlotBase);
        }
        struct Named {
            const char* key;
            std::string name;
        };
        MidiActions& a = actions;
        // The order decides which control wins when two hold the same texts. The captions are all
        // fetched here, before the search starts.
        const Named order[] = {
            {"PaletteUp", a.caption(CaptionOf::btUp)},      {"PaletteDown", a.caption(CaptionOf::btDn)},
            {"PaletteScroll", LanguageIniText("mListPal")}, {"MainVolume", a.caption(CaptionOf::lblGenVol)},
            {"AutoMixTime", a.caption(CaptionOf::lblAmx)},  {"AutoRepeat", a.caption(CaptionOf::ckAutoRep)},
            {"TouchPlay", a.caption(CaptionOf::ckTouch)},   {"AutoMix", a.caption(CaptionOf::ckAutoMix)},
            {"StopAll", a.caption(CaptionOf::btStop)},      {"TalkOver", a.caption(CaptionOf::btMicTO)},
            {"MicON", a.caption(CaptionOf::btMicPush)}};
        for (const auto& o : order) {
            if (!matches(o.key))
                continue;
            const std::string_view key = o.key;
            bool done = false;
            for (const auto& k : kFaders)
                if (key == k.key) {
                    (in.*k.field).clear();
                    // Cleared with the field, since a reverse byte left behind would make the next
                    // CloseFileMIDI write the key again as "0,1".
                    in.*k.reverse = 0;
                    done = true;
                }
            for (const auto& k : kPairs)
                if (!done && key == k.key) {
                    (in.*k.first).clear();
                    (in.*k.second).clear();
                }
            ini.WriteValue(o.key, 0, "", "", "");
            return o.name;
        }
        return {};
    });
}

} // namespace sr::midi

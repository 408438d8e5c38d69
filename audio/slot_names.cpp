/*
 * Reads a button's saved keys into its JingleSlot and decides by extension whether its path is an
 * audio file. openNames first leaves a playing slot alone, then frees the old handles, resets the
 * record with EmptySlotFields and ends in one of three ways: a playlist button, a button without a
 * usable file, or a full read of the keys. ButtonKeys does the reading and replaces values that do
 * not convert with defaults, so one damaged key does not stop the rest. The freeing must come
 * before the reset, because the reset only forgets the handles.
 */
#include <cctype>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_load.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"
#include "platform/ini/profile.h"

namespace sr::audio {
namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which bytes above 127 can be in a plain char;
    // hence the cast.
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads one button's keys; a key that does not convert takes its default, and only the first such key
// of the button is reported.
class ButtonKeys final : public ButtonKeyText {
public:
    // `ini` and `links` are kept by reference, so both must outlive this reader.
    ButtonKeys(cImpulse& ini, EngineLinks& links, std::string section, int number)
        : m_ini(ini), m_links(links), m_section(std::move(section)), m_number(number) {}

    // Stem and number join into the key name: "Volm_" with number 12 reads "Volm_12". An empty
    // section gives an empty text without a read.
    std::string text(const char* stem) const override {
        if (m_section.empty())
            return {};
        return m_ini.ReadValue(stem + std::to_string(m_number), 0, m_section, "");
    }
    bool exists(const char* stem) {
        if (m_section.empty())
            return false;
        // Read for its side effect: EntryNotFound is asked about this read, so no other read may
        // come between the two.
        text(stem);
        return !m_ini.EntryNotFound();
    }
    // A missing or empty key gives `fallback` silently; only a text on which `convert` throws is
    // reported.
    template <class T, class F> T number(const char* stem, T fallback, F convert) {
        const std::string t = text(stem);
        if (t.empty())
            return fallback;
        try {
            return convert(t);
        } catch (...) {
            // Shown on the status icon and logged under the palette's name, not through the error
            // handler: a damaged palette must not reach the error limit that ends the program.
            if (!m_reported)
                m_links.PaletteError(m_section, "Button " + std::to_string(m_number) + ": key " + stem +
                                                    std::to_string(m_number) + " holds \"" + t +
                                                    "\", which is not a valid value");
            m_reported = true;
            return fallback;
        }
    }

private:
    cImpulse& m_ini;
    EngineLinks& m_links;
    std::string m_section;
    int m_number;
    bool m_reported = false;
};

// This and the next two are the converters handed to ButtonKeys::number; whatever they throw ends
// there as the key's fallback.
std::uint8_t toByte(const std::string& t) {
    return CByte(t);
}
double toDouble(const std::string& t) {
    return CDbl(t);
}
std::int32_t toLong(const std::string& t) {
    return CLng(t);
}

} // namespace

const std::vector<std::string>& AudioExtensions() {
    // Built on the first call and kept to the program's end, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> list(kAudioExtensions.begin(), kAudioExtensions.end());
    return list;
}

std::string AudioFileFilter() {
    std::string filter;
    for (const char* e : kAudioExtensions)
        filter = "*." + std::string(e) + ";" + filter;
    return filter;
}

bool IsAudioExtension(const std::string& path, const std::vector<std::string>& extensions) {
    // The last dot of the whole path counts, even one in a folder name: "a.b/song" gives "b/song",
    // which the audio list does not hold.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = lower(path.substr(dot + 1));
    for (const auto& entry : extensions) {
        const std::string e = lower(entry);
        if (!e.empty() && e.back() == '*') {
            const std::string stem = e.substr(0, e.size() - 1);
            // For "aif*" the stem is "aif": "aiff" begins with it and is one letter longer, so it
            // matches; "aiffx" is two longer and does not.
            if (ext.compare(0, stem.size(), stem) == 0 && ext.size() <= stem.size() + 1 &&
                ext.size() >= stem.size())
                return true;
        } else if (e == ext) {
            return true;
        }
    }
    return false;
}

// Sets the stream handles to 0 without freeing them, so a caller has to free them first or they
// leak. `slot` is used as an index unchecked and must be in range.
void EmptySlotFields(EngineShared& engine, std::int16_t slot) {
    JingleSlot& j = engine.slotTable.jingles[std::size_t(slot)];
    j.setPlay(0);
    j.setSource(0);
    j.Path.clear();
    j.Playlist.clear();
    j.Volm = 100;
    j.AutoDuck = 0;
    j.NoAutomix = j.NoTrigDuck = 0;
    j.Loop = j.Seq = 0;
    j.LoopIn = j.LoopOut = j.LoopLength = 0;
    j.FadeOut.store(0);
    j.FadeAttrib.store(kFadeAttribLinear);
    j.LogFadeOut = j.LoopFadeOut = 0;
    Installed(engine.views.buttons).LookRead(slot, nullptr);
    j.PlayMod = 0;
    j.Duration = 0;
    j.CueStart = 0;
    j.StopPos = 0;
    j.EndOffset = 0;
    j.FXV.clear();
    j.FileMissing = kFalse;
    j.DecodeFailed = kFalse;
    j.LoadError = 0;
    j.setState(kPlayIdle);
}

void openNames(const config::RunState& run, EngineShared& engine, std::int16_t slot,
               const std::string& section, std::int16_t hot) {
    Trap("openNames (audio/slot_names.cpp)", [&] {
        // Checked before the first use of `slot` as an index; a slot in range whose button does
        // not exist is then left untouched.
        if (slot < 0 || slot >= kSlotCount)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        auto& arrays = engine.slotTable.arrays;
        if (arrays.JButtonExists[std::size_t(slot)] == 0)
            return;
        JingleSlot& j = engine.slotTable.jingles[std::size_t(slot)];
        const std::string& file = hot == -1 ? run.HotJinglesIniPath : run.PaletteIniPath;
        cImpulse ini(file);
        const sr::ini::ProfileReading reading(file); // the button's keys check the file once
        // Keys of hot jingles count from the base of their slots: with the base at 96, slot 98
        // reads the keys ending in 2.
        const int n = hot == -1 ? slot - kHotSlotBase : slot;
        auto& view = Installed(engine.views.buttons);
        auto& state = engine.state;
        EngineLinks& up = Installed(engine.links);
        j.SlotType = 0;

        // Freeing a sounding stream would cut it off, so this test precedes the frees; a stopped
        // or paused stream goes on to be freed.
        if (BASS_ChannelIsActive(j.play()) == BASS_ACTIVE_PLAYING) {
            // The jingle plays on with its own settings; the refresh timer loads the new button when it
            // stops.
            j.ReloadPending = kTrue;
            view.SlotChanged(slot, SlotEvent::ReloadPending);
            return;
        }

        // The handles are copied and the slot's own set to 0 before the frees, so the slot never
        // holds a handle that has been freed.
        const HSTREAM source = j.source(), play = j.play();
        j.setPlay(0);
        j.setSource(0);
        BASS_StreamFree(source);
        // A handle can be a sample stream or module music ("mod", "xm", "it"), and BASS frees each
        // kind with its own call; the call for the other kind just fails.
        BASS_MusicFree(source);
        BASS_StreamFree(play);
        BASS_MusicFree(play);
        arrays.EqFX[std::size_t(slot)] = arrays.ReverbFX[std::size_t(slot)] =
            arrays.VolFX[std::size_t(slot)] = 0;

        ButtonKeys keys(ini, up, section, n);
        const std::string path = keys.text("Path_");
        // Looks at the key and the extension only: a file that is gone from the disk still counts
        // as usable here, while an extension outside the list is handled like a missing path.
        const bool usable = keys.exists("Path_") && IsAudioExtension(path, AudioExtensions());
        // A bad key must not leave the previous palette's values in the record.
        EmptySlotFields(engine, slot);
        // The playlist key is read only when the path is not usable, so an audio path wins when
        // both are saved; hot jingles get no playlist.
        const bool playlists = state.PlaylistsEnabled && hot != -1;
        const std::string playlist = playlists && !usable ? keys.text("Playlist_") : std::string();
        if (!playlist.empty()) {
            // A playlist button: no stream; the window paints it by its look, the caption and marker come
            // from the playlist.
            view.LookRead(slot, &keys);
            j.SlotType = 2;
            j.Playlist = playlist;
            for (SlotMarker m : {SlotMarker::PlayMode, SlotMarker::Loop, SlotMarker::Sequence})
                view.SetMarkerVisible(slot, m, false);
            view.SlotChanged(slot, SlotEvent::PlaylistRead);
            view.SlotLoaded(slot, {LoadResult::Playlist, path, 0, 0});
            up.PlaylistMarker(slot, playlist);
            return;
        }
        if (!usable) {
            if (playlists)
                up.PlaylistMarker(slot, "");
            // The text sent out over MIDI is also stored as the slot's last one, so the record
            // matches what was sent.
            const std::string& led = state.OutJingleUnAvail[std::size_t(slot)];
            up.MIDIOut(led, state.MidiOutHandle);
            arrays.OutJingleLast[std::size_t(slot)] = led;
            view.SetMarkerVisible(slot, SlotMarker::PlayMode, false);
            view.SetMarkerVisible(slot, SlotMarker::Loop, false);
            view.SetMarkerVisible(slot, SlotMarker::Sequence, false);
            view.SlotChanged(slot, SlotEvent::NoFile);
            view.SlotLoaded(slot, {});
            return;
        }

        // From here the keys overwrite the defaults of EmptySlotFields. The fallbacks repeat those
        // defaults, 100 for the volume and 0 for the other numbers, so a missing key and a bad one
        // end alike.
        j.Path = path;
        j.Volm = keys.number("Volm_", 100.0, toDouble);
        j.AutoDuckText = keys.text("AutoDuck_");
        j.NoAutomix = keys.number("NoAutomix_", std::uint8_t(0), toByte);
        j.NoTrigDuck = keys.number("NoTrigDuck_", std::uint8_t(0), toByte);
        j.Loop = keys.number("Loop_", std::uint8_t(0), toByte);
        j.Seq = keys.number("Seq_", std::uint8_t(0), toByte);
        j.LoopIn = keys.number("LoopIn_", 0.0, toDouble);
        j.LoopOut = keys.number("LoopOut_", 0.0, toDouble);
        j.FadeOut.store(keys.number("FadeOut_", std::int32_t(0), toLong));
        j.LogFadeOut = keys.number("LogFadeOut_", std::uint8_t(0), toByte);
        j.LoopFadeOut = keys.number("LoopFadeOut_", std::uint8_t(0), toByte);
        view.LookRead(slot, &keys);
        j.PlayMod = keys.number("PlayMod_", std::uint8_t(0), toByte);
        j.CueStart = keys.number("CueStart_", 0.0, toDouble);
        j.StopPos = keys.number("StopPos_", 0.0, toDouble);
        j.FXV = keys.text("FXV_");
        // Derived from LogFadeOut, so it has to follow that key's read; only the value 1 gives the
        // logarithmic fade.
        j.FadeAttrib.store(j.LogFadeOut == 1 ? kFadeAttribLog : kFadeAttribLinear);
        // Sent once the saved values are all stored, so a view that reads the slot now finds them
        // complete. Unlike the two branches above, no SlotLoaded follows, as the streams are still
        // to be opened.
        view.SlotChanged(slot, SlotEvent::KeysRead);
        if (playlists)
            up.PlaylistMarker(slot, "");
    });
}

} // namespace sr::audio

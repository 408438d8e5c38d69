#pragma once
// Loading a slot: `openNames` reads one button's saved keys into its slot (freeing the streams it held,
// unless the slot still plays), and `openStreams` opens the slot's file with its whole effect chain and
// plugs it, stopped, into the players' mixer.
//
// Thread contract: user-interface thread only. A stream is fully built before it enters the mixer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sr::config {
struct RunState;
}

namespace sr::audio {

// The extensions the program takes for audio files: drops, file dialogs, backups, the buttons' files.
inline constexpr std::array<const char*, 24> kAudioExtensions{
    "wma", "wav", "ogg", "mpa", "mp3", "mp2", "mp1",  "m4a", "flac", "aif*", "mod", "mo3",
    "s3m", "xm",  "it",  "mtm", "mp4", "mpg", "mpeg", "avi", "wmv",  "3gp",  "asf", "asx"};
// The same list as strings, made once.
const std::vector<std::string>& AudioExtensions();
// The open dialogs' filter of audio files: "*.asx;*.asf;…;*.wma;", the list from its end.
std::string AudioFileFilter();

struct EngineShared;

// `section`: the palette's name, or "HotJingles" with hot = -1 (key numbers slot - 96), read from the
// file of `run`'s path. An empty section reads nothing, so the button is emptied.
void openNames(const config::RunState& run, EngineShared& engine, std::int16_t slot,
               const std::string& section, std::int16_t hot);
void openStreams(EngineShared& engine, std::int16_t slot);

// Held over the passes of a palette's open: the effect memory of the streams openNames frees serves the
// streams openStreams makes, and what they leave goes back to the system when the hold ends.
class EffectMemoryHold {
public:
    EffectMemoryHold();
    ~EffectMemoryHold();
    EffectMemoryHold(const EffectMemoryHold&) = delete;
    EffectMemoryHold& operator=(const EffectMemoryHold&) = delete;
};

// True when the extension of `path` is one of `extensions`, in any letter case; an entry ending in "*"
// also matches one more character ("aif*": aif, aiff, aifc).
bool IsAudioExtension(const std::string& path, const std::vector<std::string>& extensions);

// The slot emptied to its defaults (fields only; the button is painted by the caller).
void EmptySlotFields(EngineShared& engine, std::int16_t slot);

} // namespace sr::audio

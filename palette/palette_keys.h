#pragma once
// The layout of palette.ini and HotJingles.ini: one section per palette (the single section
// "HotJingles" for the hot jingles), each button's keys made of a stem and the button number, the
// empty-palette marker, and the stored forms of paths and loop ends.
//
// Thread contract: pure functions (StoredPath reads the program folder); any thread but the audio thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::palette {

inline constexpr int kPaletteButtons = 96;
inline constexpr int kHotJingles = 24;
inline constexpr const char* kHotJinglesSection = "HotJingles";
// Written when a save writes no button; nothing reads it, it keeps the section in the file.
inline constexpr const char* kEmptyPaletteKey = "This_palette_is_empty";
inline constexpr const char* kEmptyPaletteValue = "Yes";

// The stems of one button's keys, in the order a save writes them.
inline constexpr std::array<const char*, 18> kButtonKeyStems{
    "Path_",   "Volm_",    "AutoDuck_", "NoAutomix_", "NoTrigDuck_", "Loop_",
    "Seq_",    "LoopIn_",  "LoopOut_",  "FadeOut_",   "LogFadeOut_", "LoopFadeOut_",
    "BTNCol_", "PlayMod_", "CueStart_", "StopPos_",   "FXV_",        "Playlist_"};

inline std::string ButtonKey(const char* stem, int number) {
    return stem + std::to_string(number);
}

// True when `key` is one of the stems followed by a button number 0 to 95 in plain decimal (letter
// case of the stem ignored, as the files match names); `number` receives it.
bool ParseButtonKey(std::string_view key, int* number = nullptr);

// The path as stored: every occurrence of the program folder followed by a separator removed, compared
// exactly, so a file in or below the program folder is stored relative to it.
std::string StoredPath(const std::string& path);

// The loop end as stored: rounded to a whole number (ties to even), 0 when that equals `sourceLength`
// (the decoded length of the slot's source stream as a signed 32-bit number).
double StoredLoopOut(double loopOut, std::int32_t sourceLength);

// True when the file holds the character "[" anywhere (it holds palettes).
bool HoldsSection(std::string_view fileText);

} // namespace sr::palette
